import { lazy, Suspense, useEffect } from 'react';
import { LoginScreen, useAuth } from './auth';
import { BrandConfig } from './brand/brand';
import { commandClient } from './generated/commands';
import { useI18n } from './i18n';
import { AppFrame, Loading } from './layout/AppFrame';
import { ConfirmQuitDialog } from './layout/ConfirmQuitDialog';
import { trackEvent } from './telemetry';

// The signed-in screens are a chunk of their own, fetched once a session is
// known: the first paint, and a signed-out user, have no need of them.
const AppLayout = lazy(() => import('./layout/AppLayout').then((module) => ({ default: module.AppLayout })));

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
    <>
      <AppFrame>
        {phase === 'loading' && <Loading />}
        {phase === 'signedOut' && <LoginScreen />}
        {phase === 'signedIn' && (
          <Suspense fallback={<Loading />}>
            <AppLayout />
          </Suspense>
        )}
      </AppFrame>
      <ConfirmQuitDialog />
    </>
  );
}
