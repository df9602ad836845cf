import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { writeStored } from '../storage/local-storage';
import type { Dictionary, MessageKey } from './en';
import { availableLocales } from './brand-locales';
import { loadDictionary, loadedDictionary } from './dictionaries';
import { directionOf, type Direction, type LocaleCode } from './locales';
import { applyLocale } from './document-locale';
import { localeStorageKey, storedLocale } from './stored-locale';
import { formatDate, formatNumber, type DateInput, type DateOptions, type NumberOptions } from './number-format';
import { translate, type PlaceholderValues } from './translate';

export interface I18n {
  locale: LocaleCode;
  direction: Direction;
  setLocale(locale: LocaleCode): void;
  /** Any text works as a key; one in no dictionary is shown as itself. */
  t(key: MessageKey | (string & {}), values?: PlaceholderValues): string;
  n(value: number, options?: NumberOptions): string;
  d(value: DateInput, options?: DateOptions): string;
}

const I18nContext = createContext<I18n | null>(null);

function dictionaryOf(locale: LocaleCode): Dictionary {
  const dictionary = loadedDictionary(locale);
  // The page's start fetches the stored language's texts before the first render.
  if (!dictionary) throw new Error(`the ${locale} texts are used before they were fetched`);
  return dictionary;
}

export function I18nProvider({ children }: { children: ReactNode }) {
  const [locale, setCurrent] = useState(storedLocale);
  const direction = directionOf(locale);
  // The language chosen last: an earlier choice whose texts arrive later is dropped.
  const chosen = useRef<LocaleCode | null>(null);

  useLayoutEffect(() => applyLocale(locale), [locale]);

  const setLocale = useCallback((next: LocaleCode) => {
    if (!availableLocales.includes(next)) return;
    chosen.current = next;
    const apply = () => {
      if (chosen.current !== next) return;
      setCurrent(next);
      writeStored(localeStorageKey, next);
    };
    // The page stays in its language until the chosen one's texts are here; a
    // fetch that fails leaves it there.
    if (loadedDictionary(next)) apply();
    else loadDictionary(next).then(apply, () => {});
  }, []);

  const value = useMemo<I18n>(() => {
    const dictionary = dictionaryOf(locale);
    return {
      locale,
      direction,
      setLocale,
      t: (key, values) => translate(dictionary, key, values),
      n: (number, options) => formatNumber(locale, number, options),
      d: (date, options) => formatDate(locale, date, options),
    };
  }, [locale, direction, setLocale]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18n {
  const context = useContext(I18nContext);
  if (!context) throw new Error('useI18n must be used within I18nProvider');
  return context;
}
