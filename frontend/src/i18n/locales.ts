export type LocaleCode = 'en' | 'fa';
export type Direction = 'ltr' | 'rtl';

/** The languages the page can speak, in their canonical order. */
export const supportedLocales: readonly LocaleCode[] = ['en', 'fa'];

export const localeNames: Readonly<Record<LocaleCode, string>> = { en: 'English', fa: 'فارسی' };

const directions: Readonly<Record<LocaleCode, Direction>> = { en: 'ltr', fa: 'rtl' };

export function isLocaleCode(value: unknown): value is LocaleCode {
  return value === 'en' || value === 'fa';
}

export function directionOf(locale: LocaleCode): Direction {
  return directions[locale];
}

export interface LocaleChoice {
  available: LocaleCode[];
  fallback: LocaleCode;
}

/** The brand's languages narrowed to the supported ones, and the language used when none is chosen. */
export function resolveLocales(brandLocale: { default: string; available: readonly string[] }): LocaleChoice {
  const available = [...new Set(brandLocale.available.filter(isLocaleCode))];
  if (available.length === 0) available.push(...supportedLocales);
  const wanted = brandLocale.default;
  const fallback = isLocaleCode(wanted) && available.includes(wanted) ? wanted : available[0];
  return { available, fallback };
}
