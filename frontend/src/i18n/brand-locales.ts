import { BrandConfig } from '../brand/brand';
import { resolveLocales, type LocaleCode } from './locales';

const choice = resolveLocales(BrandConfig.locale);

/** The languages the settings screen offers, in the brand's order. */
export const availableLocales: readonly LocaleCode[] = choice.available;

/** The language used when none has been chosen. */
export const defaultLocale: LocaleCode = choice.fallback;
