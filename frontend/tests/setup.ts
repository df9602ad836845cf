import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { loadDictionary } from '../src/i18n/dictionaries';
import { supportedLocales } from '../src/i18n/locales';
import { resetFakeBackEnd } from '../src/shell/browser';

// The page fetches the stored language's texts before its first render; a test
// renders at once, in either language.
await Promise.all(supportedLocales.map(loadDictionary));

// Every find and waitFor waits on what it looks for; the limit only ends a
// test that hangs. The library's default second is less than a busy machine
// takes to load a screen's modules on first use.
configure({ asyncUtilTimeout: 30_000 });

afterEach(() => {
  cleanup();
  resetFakeBackEnd();
});
