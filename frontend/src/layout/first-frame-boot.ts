import { applyLocale } from '../i18n/document-locale';
import { storedLocale } from '../i18n/stored-locale';
import { preloadFirstScreen } from './first-frame-preload';
import { storedSettings } from '../settings/stored-settings';
import { applyTheme } from '../settings/theme';

/**
 * Gives the document the language and theme the user chose, and asks for the
 * fonts and images of the first screen in that language. The build runs this
 * inline at the top of the page document, before the body with the first
 * frame is parsed, so that frame's first paint already has them; the
 * providers then keep the language and theme as they change.
 */
export function prepareFirstFrame(): void {
  const locale = storedLocale();
  applyLocale(locale);
  applyTheme(storedSettings().theme);
  preloadFirstScreen(locale);
}
