import { renderToString } from 'react-dom/server';
import { availableLocales, type LocaleCode } from './i18n';
import { loadDictionary } from './i18n/dictionaries';
import { PageRoot } from './PageRoot';
import { firstScreenTemplate } from './layout/first-screen-place';

/**
 * Renders `work` as if `locale` were stored: the page reads its stored choices
 * from the window's storage as it first renders. Rendering at build time has
 * no window, so one with just that storage stands in for the render's length.
 */
function asIfStored<T>(locale: LocaleCode, work: () => T): T {
  const scope = globalThis as { window?: unknown };
  const stored = new Map([['locale', locale]]);
  scope.window = { localStorage: { getItem: (key: string) => stored.get(key) ?? null } };
  try {
    return work();
  } finally {
    delete scope.window;
  }
}

/**
 * The page as it first renders, as HTML. Its layout effects give the document
 * its language and theme and hand the providers their settings: the inline
 * script does the first in the document, the hydration the rest, so the
 * development build's warning that a server render skips them says nothing
 * here and is left out.
 */
function render(): string {
  const warn = console.error;
  console.error = (...args: unknown[]) => {
    if (!String(args[0]).startsWith('Warning: useLayoutEffect does nothing on the server')) warn(...args);
  };
  try {
    return renderToString(<PageRoot />);
  } finally {
    console.error = warn;
  }
}

/**
 * The page's first screen as templates, one in each of the brand's languages;
 * rendered at build time, for the page's script to hydrate.
 */
export async function firstScreenTemplates(): Promise<string> {
  await Promise.all(availableLocales.map(loadDictionary));
  return availableLocales.map((locale) => firstScreenTemplate(locale, asIfStored(locale, render))).join('');
}
