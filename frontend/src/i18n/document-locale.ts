import { directionOf, type LocaleCode } from './locales';

/** Gives the document the language and its writing direction. */
export function applyLocale(locale: LocaleCode): void {
  const root = document.documentElement;
  root.lang = locale;
  root.dir = directionOf(locale);
}
