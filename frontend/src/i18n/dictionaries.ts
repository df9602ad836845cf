import type { Dictionary, MessageKey } from './en';
import type { LocaleCode } from './locales';

// Each language's texts are a chunk of their own: the page starts with the
// one the user chose and fetches another only when it is chosen.
const importers: Readonly<Record<LocaleCode, () => Promise<Dictionary>>> = {
  en: () => import('./en').then((module) => module.en),
  fa: () => import('./fa').then((module) => module.fa),
};

const loaded = new Map<LocaleCode, Dictionary>();
const loading = new Map<LocaleCode, Promise<Dictionary>>();

/** The dictionary of `locale`, fetched once; a failed fetch may be tried again. */
export function loadDictionary(locale: LocaleCode): Promise<Dictionary> {
  const ready = loaded.get(locale);
  if (ready) return Promise.resolve(ready);
  let pending = loading.get(locale);
  if (!pending) {
    pending = importers[locale]().then(
      (dictionary) => {
        loaded.set(locale, dictionary);
        loading.delete(locale);
        return dictionary;
      },
      (error: unknown) => {
        loading.delete(locale);
        throw error;
      },
    );
    loading.set(locale, pending);
  }
  return pending;
}

/** The dictionary of `locale` when it has been fetched. */
export function loadedDictionary(locale: LocaleCode): Dictionary | undefined {
  return loaded.get(locale);
}

/**
 * Whether the dictionaries have a text for `key`. They all hold the same keys,
 * so any one that has been fetched answers for all of them.
 */
export function isMessageKey(key: string): key is MessageKey {
  for (const dictionary of loaded.values()) return Object.prototype.hasOwnProperty.call(dictionary, key);
  return false;
}

/** Forgets the fetched dictionaries (tests start from a new page). */
export function forgetDictionaries(): void {
  loaded.clear();
  loading.clear();
}
