import type { LocaleCode } from './locales';

const intlLocales: Readonly<Record<LocaleCode, string>> = { en: 'en-US', fa: 'fa-IR' };

export type NumberOptions = Intl.NumberFormatOptions;
export type DateOptions = Intl.DateTimeFormatOptions;
export type DateInput = Date | number | string;

export function formatNumber(locale: LocaleCode, value: number, options?: NumberOptions): string {
  return new Intl.NumberFormat(intlLocales[locale], options).format(value);
}

/** Milliseconds since the epoch, or NaN for a value that is no valid time. */
export function toTime(value: DateInput | null | undefined): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number') return Number.isFinite(value) ? value : NaN;
  if (typeof value === 'string') return Date.parse(value);
  return NaN;
}

export function formatDate(locale: LocaleCode, value: DateInput, options?: DateOptions): string {
  const time = toTime(value);
  if (Number.isNaN(time)) return '—';
  return new Intl.DateTimeFormat(intlLocales[locale], options ?? { dateStyle: 'medium' }).format(time);
}
