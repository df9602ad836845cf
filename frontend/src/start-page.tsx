import { createRoot, hydrateRoot } from 'react-dom/client';
import { holdsFirstScreen } from './layout/first-screen-place';
import { PageRoot } from './PageRoot';
import { holdEarlyErrors } from './telemetry';
import { installTestHooks, markPageStarted } from './testing/test-hooks';
import { afterFirstPaint } from './util/after-first-paint';

/**
 * Takes over the page document: hydrates the first screen the document shows
 * (the inline script put it there, for the stored choices), or renders anew
 * when it shows none.
 */
export function startPage(root: HTMLElement): void {
  holdEarlyErrors();

  // A test build installs its hooks first, so a back end the test scripted
  // answers the page's first commands and the test can point the client at
  // its stand-in, and tells the test once the page has started. A release
  // build leaves them out.
  const testing = __ACCOUNT_SERVICE_STAND_IN__ !== null;
  if (testing) installTestHooks();
  const started = testing ? markPageStarted : undefined;

  const page = <PageRoot onStarted={started} />;
  if (holdsFirstScreen(root)) hydrateRoot(root, page);
  else createRoot(root).render(page);

  // Error reports and usage events start after the first paint, in that order,
  // in the release page only: test and development builds send nothing to the
  // brand's telemetry hosts.
  if (import.meta.env.PROD && __ACCOUNT_SERVICE_STAND_IN__ === null) {
    afterFirstPaint(() => {
      import('./telemetry/start-telemetry').then((telemetry) => telemetry.startTelemetry()).catch(() => {});
    });
  }
}
