import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { AppProviders } from './registry';
import { holdEarlyErrors } from './telemetry';
import { installTestHooks } from './testing/test-hooks';
import { afterFirstPaint } from './util/after-first-paint';
import './index.css';

holdEarlyErrors();

// A test build installs its hooks first, so a back end the test scripted
// answers the page's first commands. A release build leaves them out.
if (__ACCOUNT_SERVICE_STAND_IN__ !== null) installTestHooks();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppProviders>
      <App />
    </AppProviders>
  </StrictMode>,
);

// Error reports and usage events start after the first paint, in that order,
// in the release page only: test and development builds send nothing to the
// brand's telemetry hosts.
if (import.meta.env.PROD && __ACCOUNT_SERVICE_STAND_IN__ === null) {
  afterFirstPaint(() => {
    import('./telemetry/start-telemetry').then((telemetry) => telemetry.startTelemetry()).catch(() => {});
  });
}
