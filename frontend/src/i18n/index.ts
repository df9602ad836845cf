export { I18nProvider, useI18n, type I18n } from './I18nProvider';
export { TextDirection } from './TextDirection';
export { useFormatters } from './useFormatters';
export type { Formatters } from './formatters';
export { daysLeft } from './days-left';
export { availableLocales, defaultLocale } from './brand-locales';
export { localeNames, directionOf, type Direction, type LocaleCode } from './locales';
export type { MessageKey } from './en';
