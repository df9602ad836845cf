import { lazy, Suspense, useEffect } from 'react';
import { LoginScreen, useAuth } from './auth';
import { BrandConfig } from './brand/brand';
import { Spinner } from './components/ui';
import { commandClient } from './generated/commands';
import { useI18n } from './i18n';
import { ConfirmQuitDialog } from './layout/ConfirmQuitDialog';
import { TitleBar } from './layout/TitleBar';
import { trackEvent } from './telemetry';

// The signed-in screens are a chunk of their own, fetched once a session is
// known: the first paint, and a signed-out user, have no need of them.
const AppLayout = lazy(() => import('./layout/AppLayout').then((module) => ({ default: module.AppLayout })));

function Loading() {
  return (
    <div className="flex h-full items-center justify-center">
      <Spinner className="size-6 text-muted-foreground" />
    </div>
  );
}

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
        {phase === 'loading' && <Loading />}
        {phase === 'signedOut' && <LoginScreen />}
        {phase === 'signedIn' && (
          <Suspense fallback={<Loading />}>
            <AppLayout />
          </Suspense>
        )}
      </div>
      <ConfirmQuitDialog />
    </div>
  );
}
