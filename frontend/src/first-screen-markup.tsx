import { renderToString } from 'react-dom/server';
import { availableLocales, type LocaleCode } from './i18n';
import { loadDictionary } from './i18n/dictionaries';
import { PageRoot } from './PageRoot';
import { storedSessionSelector } from './auth/stored-session-mark';
import { firstScreenTemplate, type FirstScreenFace } from './layout/first-screen-place';

/**
 * Renders `work` as if `locale` were stored and the program had found what
 * `face` stands for in the session store: the page reads its stored choices
 * from the window's storage, and what the program found from the document, as
 * it first renders. Rendering at build time has neither, so stand-ins with
 * just those two readings stand in for the render's length.
 */
function asIf<T>(locale: LocaleCode, face: FirstScreenFace, work: () => T): T {
  const scope = globalThis as { window?: unknown; document?: unknown };
  const stored = new Map([['locale', locale]]);
  const mark = { getAttribute: (name: string) => (name === 'content' ? (face === 'signedOut' ? 'absent' : 'unread') : null) };
  scope.window = { localStorage: { getItem: (key: string) => stored.get(key) ?? null } };
  scope.document = { querySelector: (selector: string) => (selector === storedSessionSelector ? mark : null) };
  try {
    return work();
  } finally {
    delete scope.window;
    delete scope.document;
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

const faces: readonly FirstScreenFace[] = ['loading', 'signedOut'];

/**
 * The page's first screen as templates, one in each of the brand's languages
 * and faces; rendered at build time, for the page's script to hydrate.
 */
export async function firstScreenTemplates(): Promise<string> {
  await Promise.all(availableLocales.map(loadDictionary));
  return availableLocales
    .flatMap((locale) => faces.map((face) => firstScreenTemplate(locale, face, asIf(locale, face, render))))
    .join('');
}
