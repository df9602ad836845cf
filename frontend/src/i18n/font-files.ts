import type { LocaleCode } from './locales';

/**
 * The font files each language's screens are set in: the files the
 * stylesheet's faces for that language's font name, Persian with the Latin
 * letters it carries (the product's name, the number's placeholder).
 */
export const fontFilesOf: Readonly<Record<LocaleCode, readonly string[]>> = {
  en: ['/fonts/Roboto-Variable.woff2'],
  fa: ['/fonts/Vazirmatn-Variable.woff2', '/fonts/Vazirmatn-Variable-Latin.woff2'],
};
