import { en } from '../../src/i18n/en';
import { fa } from '../../src/i18n/fa';
import { createFormatters } from '../../src/i18n/formatters';
import { directionOf, type LocaleCode } from '../../src/i18n/locales';
import { formatDate, formatNumber, type DateInput, type DateOptions, type NumberOptions } from '../../src/i18n/number-format';
import { translate } from '../../src/i18n/translate';

/** The page's texts and formatters of one language, outside React. */
export function textsOf(locale: LocaleCode = 'en') {
  const dictionary = locale === 'en' ? en : fa;
  const n = (value: number, options?: NumberOptions) => formatNumber(locale, value, options);
  return {
    direction: directionOf(locale),
    t: (key: string, values?: Record<string, string | number>) => translate(dictionary, key, values),
    n,
    d: (value: DateInput, options?: DateOptions) => formatDate(locale, value, options),
    format: createFormatters(n),
  };
}
