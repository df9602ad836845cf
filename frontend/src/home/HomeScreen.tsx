import { ShieldCheckIcon, ShieldOffIcon, SparklesIcon } from 'lucide-react';
import { lazy, Suspense, useState, type ReactNode } from 'react';
import { freeTestAvailable, useAccountDialogs } from '../account';
import { errorMessageKey, useInitQuery, useTestConfigQuery } from '../api';
import { Button, Spinner } from '../components/ui';
import { useConnection, useSdk } from '../connection';
import { useFormatters, useI18n } from '../i18n';
import { openExternal } from '../shell/web-links';
import { useNavigation } from '../navigation';
import { buyLink, isConnectionUsable, renewLink, useRouteSelection, type Service } from '../routes';
import { NodePicker, RelayPicker, ServicePicker, TransferDialog } from '../servers';
import { ConnectButton } from './ConnectButton';
import { useElapsed } from './elapsed';
import { homeView } from './home-view';
import { OffersBubble } from './OffersBubble';
import { planDetail, planName } from './plan';
import { RouteButtons, type RouteDialog } from './RouteButtons';
import { SplitSummaryCard } from './SplitSummaryCard';

const ConnectionStats = lazy(() => import('./stats/ConnectionStats'));

function Centred({ children }: { children: ReactNode }) {
  return <div className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center">{children}</div>;
}

function PlanSummary({ service }: { service: Service }) {
  const i18n = useI18n();
  const format = useFormatters();
  const name = planName(service, i18n);
  return (
    <div data-testid="plan-summary" className="w-full rounded-xl bg-muted px-4 py-3">
      <p className="truncate text-sm font-semibold" title={name ?? undefined}>
        {name}
      </p>
      <p className="text-xs text-muted-foreground">{planDetail(service, i18n, format)}</p>
    </div>
  );
}

function FreeTestButton({ onClick }: { onClick(): void }) {
  const { t } = useI18n();
  return (
    <Button data-testid="home-free-test" variant="secondary" onClick={onClick}>
      <SparklesIcon aria-hidden="true" />
      {t('test.cta')}
    </Button>
  );
}

/** The view "connection": the connect button, the chosen route and the live figures. */
export function HomeScreen() {
  const { t } = useI18n();
  const { go } = useNavigation();
  const selection = useRouteSelection();
  const controller = useConnection();
  const sdk = useSdk();
  const init = useInitQuery();
  const elapsed = useElapsed(controller.status === 'connected' ? controller.connectedSince : null);
  const [dialog, setDialog] = useState<RouteDialog | null>(null);
  const account = useAccountDialogs();
  const freeTest = freeTestAvailable(useTestConfigQuery(true).data);
  const closeDialog = (open: boolean) => {
    if (!open) setDialog(null);
  };
  const { services, serviceList: list, connectionList = [], service, connection, tunnel, node, nodes } = selection;

  // A connection that is up or under way keeps its button whatever became of
  // the list, and a failed refresh keeps the list it had.
  const live = controller.status !== 'idle';
  if (services.isLoading && !live) {
    return (
      <Centred>
        <Spinner className="size-8" />
      </Centred>
    );
  }
  if (services.isError && list === undefined && !live) {
    return (
      <Centred>
        <div data-testid="services-error" className="flex flex-col items-center gap-3 rounded-xl border border-border bg-card p-6">
          <p className="text-sm">{t(errorMessageKey(services.error))}</p>
          <Button variant="outline" onClick={() => void services.refetch()}>
            {t('common.retry')}
          </Button>
        </div>
      </Centred>
    );
  }

  const buy = buyLink(init.data);
  const open = (url: string | null) => url && openExternal(url);
  if ((list === undefined || list.length === 0) && !live) {
    return (
      <Centred>
        <div data-testid="no-service" className="flex flex-col items-center gap-3 rounded-xl border border-border bg-card p-6">
          <h2 className="text-lg font-semibold">{t('home.noService')}</h2>
          <p className="text-sm text-muted-foreground">{t('home.noServiceBody')}</p>
          <div className="flex flex-wrap justify-center gap-2">
            {freeTest && <FreeTestButton onClick={account.openFreeTest} />}
            <Button variant={freeTest ? 'outline' : 'default'} onClick={() => open(buy)} disabled={!buy}>
              {t('home.buy')}
            </Button>
          </div>
        </div>
        {account.dialogs}
      </Centred>
    );
  }

  const view = homeView({ service, connection, tunnel, node, controller, driverReady: sdk.ready });
  const locked = view.busy || view.connected;
  const noneUsable = connectionList.length > 0 && !connectionList.some(isConnectionUsable);
  const secondValue = view.subscription
    ? (view.detail ?? node?.name ?? '—')
    : (view.detail ?? (noneUsable ? t('home.noSupportedConnections') : '—'));
  const renew = renewLink(service);
  const renewFilled = !!service && (service.status !== 'active' || service.renewal?.near_expiry === true);

  const press = () => {
    if (view.connected) return void controller.disconnect();
    if (!service || !connection) return;
    // A rejected attempt shows its error through the controller.
    const settle = (attempt: Promise<void>) => void attempt.catch(() => {});
    if (view.subscription) {
      if (node) settle(controller.connect({ kind: 'subscription', service, connection, node }));
    } else if (tunnel) {
      settle(controller.connect({ kind: 'wireguard', service, connection, tunnel }));
    }
  };

  return (
    <div data-testid="home-screen" className="mx-auto flex w-full max-w-2xl flex-col items-center gap-4 p-6">
      {sdk.status !== null && !sdk.ready && (
        <div data-testid="driver-card" className="flex w-full items-center gap-3 rounded-xl border border-destructive bg-card p-3 text-sm text-destructive">
          <p className="flex-1">{t('settings.driverRequired')}</p>
          <Button size="sm" variant="destructive" onClick={() => go('settings')}>
            {t('settings.driverInstall')}
          </Button>
        </div>
      )}

      <ConnectButton connected={view.connected} busy={view.busy} disabled={!view.connected && !view.canConnect} onClick={press} />

      <div className="flex flex-col items-center gap-1">
        <h2 data-testid="connection-status" className="text-2xl font-semibold">
          {t(view.statusKey)}
        </h2>
        {view.connected && elapsed !== null ? (
          <span data-testid="elapsed" dir="ltr" className="text-sm tabular-nums text-muted-foreground">
            {elapsed}
          </span>
        ) : (
          <span className="flex items-center gap-1.5 text-sm text-muted-foreground">
            {view.connected ? <ShieldCheckIcon aria-hidden="true" className="size-4" /> : <ShieldOffIcon aria-hidden="true" className="size-4" />}
            {t(view.connected ? 'home.protectedBy' : 'home.notProtected')}
          </span>
        )}
        {controller.error && (
          <p data-testid="connection-error" className="text-sm text-destructive">
            {t(controller.error)}
          </p>
        )}
      </div>

      <RouteButtons
        place={view.place}
        flagCode={view.flagCode}
        subscription={view.subscription}
        secondValue={secondValue}
        locationName={view.locationName}
        locked={locked}
        nodesLoading={nodes.isLoading}
        serviceActive={service?.status === 'active'}
        onPick={setDialog}
      />

      {view.connected ? (
        <Suspense fallback={<Spinner className="size-6" />}>
          <ConnectionStats traffic={service?.traffic} />
        </Suspense>
      ) : (
        service && <PlanSummary service={service} />
      )}

      <div className="w-full">
        <SplitSummaryCard locked={view.connected} />
      </div>

      <div className="flex flex-wrap justify-center gap-2">
        {renew && (
          <Button variant={renewFilled ? 'default' : 'secondary'} onClick={() => open(renew)}>
            {t('home.renew')}
          </Button>
        )}
        <Button variant="outline" onClick={() => open(buy)} disabled={!buy}>
          {t('home.buy')}
        </Button>
        {freeTest && <FreeTestButton onClick={account.openFreeTest} />}
      </div>

      <OffersBubble onOpen={account.openOffers} />
      {account.dialogs}

      {/* Mounted only while open, so each opening starts afresh: pickers measure again, a transfer gets new keys. */}
      {dialog === 'service' && <ServicePicker open onOpenChange={closeDialog} />}
      {dialog === 'relay' && <RelayPicker open onOpenChange={closeDialog} />}
      {dialog === 'node' && <NodePicker open onOpenChange={closeDialog} />}
      {dialog === 'transfer' && <TransferDialog open onOpenChange={closeDialog} />}
    </div>
  );
}
