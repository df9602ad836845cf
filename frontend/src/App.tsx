import { useEffect } from 'react';
import { LoginScreen, useAuth } from './auth';
import { BrandConfig } from './brand/brand';
import { Spinner } from './components/ui';
import { commandClient } from './generated/commands';
import { useI18n } from './i18n';
import { AppLayout, ConfirmQuitDialog, TitleBar } from './layout';
import { trackEvent } from './telemetry';

export function App() {
  const { t } = useI18n();
  const { phase } = useAuth();

  useEffect(() => {
    trackEvent('app_open');
  }, []);

  // `t` changes exactly when the language does.
  useEffect(() => {
    const labels = { show: t('tray.show', { app: BrandConfig.shortName }), quit: t('tray.quit') };
    commandClient.setTrayLabels({ labels }).catch(() => {});
  }, [t]);

  return (
    <div className="flex h-full flex-col">
      <TitleBar />
      <div className="min-h-0 flex-1">
        {phase === 'loading' && (
          <div className="flex h-full items-center justify-center">
            <Spinner className="size-6 text-muted-foreground" />
          </div>
        )}
        {phase === 'signedOut' && <LoginScreen />}
        {phase === 'signedIn' && <AppLayout />}
      </div>
      <ConfirmQuitDialog />
    </div>
  );
}
