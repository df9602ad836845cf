import { readStored } from '../storage/local-storage';
import { availableLocales, defaultLocale } from './brand-locales';
import { isLocaleCode, type LocaleCode } from './locales';

export const localeStorageKey = 'locale';

/** The language chosen earlier, when the brand still offers it; else the brand's default. */
export function storedLocale(): LocaleCode {
  const stored = readStored(localeStorageKey);
  return isLocaleCode(stored) && availableLocales.includes(stored) ? stored : defaultLocale;
}
