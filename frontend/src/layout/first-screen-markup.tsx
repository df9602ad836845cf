import { renderToString } from 'react-dom/server';
import type { StartPhase } from '../auth';
import { availableLocales, type LocaleCode } from '../i18n';
import { loadDictionary } from '../i18n/dictionaries';
import { PageRoot } from '../PageRoot';
import { firstScreenName, firstScreenTemplate } from './first-screen-place';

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
 * The page's first screens as templates, one for each start phase in each of
 * the brand's languages; rendered at build time, for the page's script to
 * hydrate.
 */
export async function firstScreenTemplates(): Promise<string> {
  await Promise.all(availableLocales.map(loadDictionary));
  const phases: StartPhase[] = ['signedOut', 'loading'];
  return phases
    .flatMap((phase) =>
      availableLocales.map((locale) =>
        firstScreenTemplate(
          firstScreenName(phase, locale),
          asIfStored(locale, () => renderToString(<PageRoot startPhase={phase} />)),
        ),
      ),
    )
    .join('');
}
