import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { I18nProvider } from './i18n';
import { SettingsProvider } from './settings';
import { startErrorReports } from './telemetry';
import './index.css';

startErrorReports();

if (__ACCOUNT_SERVICE_STAND_IN__ !== null) {
  void import('./testing/test-hooks').then((hooks) => hooks.installTestHooks());
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <I18nProvider>
      <SettingsProvider>
        <App />
      </SettingsProvider>
    </I18nProvider>
  </StrictMode>,
);
