import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { AppProviders } from './components/AppProviders';
import { startErrorReports } from './telemetry';
import './index.css';

startErrorReports();

// A test build installs its hooks first, so a back end the test scripted answers the page's first commands.
const testHooks =
  __ACCOUNT_SERVICE_STAND_IN__ !== null
    ? import('./testing/test-hooks').then((hooks) => hooks.installTestHooks()).catch(() => {})
    : Promise.resolve();

void testHooks.then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <AppProviders>
        <App />
      </AppProviders>
    </StrictMode>,
  ),
);
