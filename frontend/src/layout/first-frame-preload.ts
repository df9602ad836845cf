import { BrandConfig } from '../brand/brand';
import type { LocaleCode } from '../i18n/locales';
import { fontFilesOf } from '../i18n/font-files';

function preload(href: string, as: 'font' | 'image'): void {
  const link = document.createElement('link');
  link.rel = 'preload';
  link.as = as;
  link.href = href;
  if (as === 'font') {
    // Fonts are always fetched in CORS mode; a preload in another mode would
    // not be the one the face uses, and the file would be fetched twice.
    link.type = 'font/woff2';
    link.crossOrigin = 'anonymous';
  }
  document.head.append(link);
}

/**
 * Asks for the first screen's fonts in `locale` and for the brand's logo from
 * the head. Left to itself, the engine would ask for a font only when the
 * first layout needs it and for the logo only once the first screen is in the
 * document: the first paint would show the text in the system's fallback font
 * and no logo, and only the next frame the screen as it stays.
 */
export function preloadFirstScreen(locale: LocaleCode): void {
  for (const href of fontFilesOf[locale]) preload(href, 'font');
  preload(BrandConfig.logo, 'image');
}
