import { describe, expect, it } from 'vitest';
import { createFormatters, type Formatters } from '../../src/i18n/formatters';
import { formatDate, formatNumber } from '../../src/i18n/number-format';
import type { LocaleCode } from '../../src/i18n/locales';

const formattersFor = (locale: LocaleCode) => createFormatters((value, options) => formatNumber(locale, value, options));
const TB = 1024 ** 4;

type Case = [keyof Formatters, number | null | undefined, string, string];

describe('formatters', () => {
  it.each<Case>([
    ['bytes', 0, '0 B', '۰ B'],
    ['bytes', -5, '0 B', '۰ B'],
    ['bytes', NaN, '0 B', '۰ B'],
    ['bytes', Infinity, '0 B', '۰ B'],
    ['bytes', null, '0 B', '۰ B'],
    ['bytes', 512, '512 B', '۵۱۲ B'],
    ['bytes', 1023.6, '1,024 B', '۱٬۰۲۴ B'],
    ['bytes', 1536, '1.5 KB', '۱٫۵ KB'],
    ['bytes', 1024 * 1024 * 1.234, '1.23 MB', '۱٫۲۳ MB'],
    ['bytes', 1024 * 1024 * 12.34, '12.3 MB', '۱۲٫۳ MB'],
    ['bytes', 1024 ** 3, '1 GB', '۱ GB'],
    ['bytes', 1024 * TB, '1,024 TB', '۱٬۰۲۴ TB'],
    ['rate', 0, '0 B/s', '۰ B/s'],
    ['rate', -1, '0 B/s', '۰ B/s'],
    ['rate', 0.5, '0.5 B/s', '۰٫۵ B/s'],
    ['rate', 1.2 * 1024 * 1024, '1.2 MB/s', '۱٫۲ MB/s'],
    ['rate', 12.6 * 1024, '13 KB/s', '۱۳ KB/s'],
    ['ms', undefined, '—', '—'],
    ['ms', NaN, '—', '—'],
    ['ms', 4.25, '4.3 ms', '۴٫۳ ms'],
    ['ms', 123.4, '123 ms', '۱۲۳ ms'],
    ['percent', null, '—', '—'],
    ['percent', 0.25, '25%', '۲۵٪'],
    ['percent', 0.126, '13%', '۱۳٪'],
    ['since', undefined, '—', '—'],
    ['since', -1, '—', '—'],
    ['since', 45, '45s', '۴۵s'],
    ['since', 59.6, '60s', '۶۰s'],
    ['since', 720, '12m', '۱۲m'],
    ['since', 3599, '60m', '۶۰m'],
    ['since', 3 * 3600, '3h', '۳h'],
  ])('%s of %s is "%s" in English and "%s" in Persian', (name, value, english, persian) => {
    expect(formattersFor('en')[name](value)).toBe(english);
    expect(formattersFor('fa')[name](value)).toBe(persian);
  });
});

describe('numbers and dates', () => {
  it.each<[LocaleCode, string]>([
    ['en', '1,234'],
    ['fa', '۱٬۲۳۴'],
  ])('formats 1234 in %s as %s', (locale, expected) => {
    expect(formatNumber(locale, 1234)).toBe(expected);
  });

  const noon = Date.UTC(2024, 2, 20, 12);
  it.each<[LocaleCode, Parameters<typeof formatDate>[1], string]>([
    ['en', noon, 'Mar 20, 2024'],
    ['en', new Date(noon).toISOString(), 'Mar 20, 2024'],
    ['fa', noon, '۱ فروردین ۱۴۰۳'],
    ['en', 'not a date', '—'],
    ['fa', NaN, '—'],
    ['en', Infinity, '—'],
  ])('formats a date in %s: %s', (locale, value, expected) => {
    expect(formatDate(locale, value)).toBe(expected);
  });
});
