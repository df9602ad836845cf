import type { LocaleCode } from './locales';

/**
 * The font files each language's screens are set in: the files named by the
 * stylesheet's faces of that language's font; Persian's include the Latin
 * letters its screens carry (the product's name, the number's placeholder).
 */
export const fontFilesOf: Readonly<Record<LocaleCode, readonly string[]>> = {
  en: ['/fonts/Roboto-Variable.woff2'],
  fa: ['/fonts/Vazirmatn-Variable.woff2', '/fonts/Vazirmatn-Variable-Latin.woff2'],
};
