import { applyLocale } from '../i18n/document-locale';
import { storedLocale } from '../i18n/stored-locale';
import { storedSettings } from '../settings/stored-settings';
import { applyTheme } from '../settings/theme';

/**
 * Gives the document the language and theme the user chose. The build runs
 * this inline at the top of the page document, before the body with the first
 * frame is parsed, so that frame's first paint already has them; the
 * providers then keep them as they change.
 */
export function prepareFirstFrame(): void {
  applyLocale(storedLocale());
  applyTheme(storedSettings().theme);
}
