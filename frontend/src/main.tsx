import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { AppProviders } from './components/AppProviders';
import { startErrorReports } from './telemetry';
import './index.css';

startErrorReports();

if (__ACCOUNT_SERVICE_STAND_IN__ !== null) {
  void import('./testing/test-hooks').then((hooks) => hooks.installTestHooks());
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppProviders>
      <App />
    </AppProviders>
  </StrictMode>,
);
