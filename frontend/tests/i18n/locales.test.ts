import { describe, expect, it } from 'vitest';
import { resolveLocales } from '../../src/i18n/locales';

describe('resolveLocales', () => {
  it.each<[string, string, string[], string[], string]>([
    ['the brand as shipped', 'fa', ['fa', 'en'], ['fa', 'en'], 'fa'],
    ['English first', 'en', ['en', 'fa'], ['en', 'fa'], 'en'],
    ['an unsupported entry dropped', 'fa', ['de', 'fa'], ['fa'], 'fa'],
    ['repeated entries once', 'en', ['en', 'en', 'fa'], ['en', 'fa'], 'en'],
    ['nothing supported left', 'fa', ['de'], ['en', 'fa'], 'fa'],
    ['nothing listed', 'de', [], ['en', 'fa'], 'en'],
    ['a default that is not offered', 'fa', ['en'], ['en'], 'en'],
  ])('%s', (_, wanted, listed, available, fallback) => {
    expect(resolveLocales({ default: wanted, available: listed })).toEqual({ available, fallback });
  });
});
