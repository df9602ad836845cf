// Writes the brand's default language and its direction into the page
// document at build time, so the first paint is already in the right
// direction before any script runs.
import type { Plugin } from 'vite';
import { directionOf, resolveLocales } from '../src/i18n/locales';

interface BrandLocale {
  locale: { default: string; available: readonly string[] };
}

const htmlStartTag = /<html\b[^>]*>/i;

/** The document with its root element's `lang` and `dir` set for the brand. */
export function brandDocument(html: string, brand: BrandLocale): string {
  const { fallback } = resolveLocales(brand.locale);
  const tag = html.match(htmlStartTag);
  if (!tag) throw new Error('apply-brand: the page document has no <html> element');
  const attributes = tag[0]
    .slice('<html'.length, -1)
    .replace(/\s(?:lang|dir)\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+)/gi, '')
    .trimEnd();
  const branded = `<html lang="${fallback}" dir="${directionOf(fallback)}"${attributes}>`;
  return html.replace(htmlStartTag, () => branded);
}

export function applyBrand(brand: BrandLocale): Plugin {
  return {
    name: 'apply-brand',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => brandDocument(html, brand),
    },
  };
}
