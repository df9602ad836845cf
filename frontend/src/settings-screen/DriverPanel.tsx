import { CircleCheckIcon, RefreshCwIcon, ShieldAlertIcon, TriangleAlertIcon, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import { Button, Label, Spinner, cn } from '../components/ui';
import { useSdk } from '../connection';
import { commandClient } from '../generated/commands';
import { useI18n } from '../i18n';
import { rejectionText } from '../shell/types';
import { leftToRight } from '../update';
import { driverLabel, driverState, installLabel, type DriverState } from './driver-state';
import { MachineText, Note } from './Note';

const look: Readonly<Record<DriverState, { icon: LucideIcon; panel: string; iconClass: string }>> = {
  ready: { icon: CircleCheckIcon, panel: 'border-green-500', iconClass: 'text-green-600 dark:text-green-400' },
  outdated: { icon: TriangleAlertIcon, panel: 'border-amber-500', iconClass: 'text-amber-600 dark:text-amber-400' },
  missing: { icon: ShieldAlertIcon, panel: 'border-destructive', iconClass: 'text-destructive' },
};

/** The tunnel driver's state, its installation and the restart it suggests. */
export function DriverPanel() {
  const { t } = useI18n();
  const { status, canInstall, installing, restartSuggested, refresh, install } = useSdk();
  const [installError, setInstallError] = useState<string | null>(null);

  const startInstall = () => {
    setInstallError(null);
    install().catch((reason: unknown) => setInstallError(rejectionText(reason)));
  };

  return (
    <div data-testid="driver-panel" className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-2">
        <Label>{t('settings.driver')}</Label>
        <Button
          size="icon-xs"
          variant="ghost"
          data-testid="driver-refresh"
          aria-label={t('common.refresh')}
          title={t('common.refresh')}
          onClick={() => void refresh()}
        >
          <RefreshCwIcon aria-hidden="true" />
        </Button>
      </div>
      {status === null ? (
        <Spinner />
      ) : (
        <DriverStatus
          state={driverState(status)}
          version={status.version}
          installable={status.installed ? 'update' : 'install'}
          canInstall={canInstall}
          installing={installing}
          onInstall={startInstall}
        />
      )}
      {status?.path && (
        <div className="flex min-w-0 items-baseline gap-2 text-xs text-muted-foreground">
          <span className="shrink-0">{t('settings.driverPath')}</span>
          <bdi dir="ltr" data-testid="driver-path" title={status.path} className="truncate font-mono">
            {status.path}
          </bdi>
        </div>
      )}
      {status && !status.installed && status.error && (
        <Note tone="red" testId="driver-error">
          <MachineText>{status.error}</MachineText>
        </Note>
      )}
      {installError && (
        <Note tone="red" testId="driver-install-error">
          <MachineText>{installError}</MachineText>
        </Note>
      )}
      {restartSuggested && (
        <Note tone="amber" testId="driver-restart">
          <div className="flex items-center justify-between gap-3">
            <span>{t('settings.driverRestartHint')}</span>
            <Button size="xs" variant="outline" onClick={() => commandClient.relaunch().catch(() => {})}>
              {t('settings.driverRestart')}
            </Button>
          </div>
        </Note>
      )}
    </div>
  );
}

interface DriverStatusProps {
  state: DriverState;
  version: string;
  installable: 'install' | 'update';
  canInstall: boolean;
  installing: boolean;
  onInstall(): void;
}

function DriverStatus({ state, version, installable, canInstall, installing, onInstall }: DriverStatusProps) {
  const { t } = useI18n();
  const { icon: Icon, panel, iconClass } = look[state];
  return (
    <div data-testid="driver-status" data-state={state} className={cn('flex items-center gap-3 rounded-lg border p-3', panel)}>
      <Icon aria-hidden="true" className={cn('size-5 shrink-0', iconClass)} />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="text-sm font-medium">{t(driverLabel[state])}</span>
        {version && (
          <span data-testid="driver-version" className="text-xs text-muted-foreground">
            {t('settings.driverVersion', { version: leftToRight(version) })}
          </span>
        )}
      </div>
      {state !== 'ready' && (
        <Button
          size="sm"
          data-testid="driver-install"
          disabled={installing || !canInstall}
          onClick={onInstall}
        >
          {installing && <Spinner />}
          {t(installLabel(installing, installable === 'update'))}
        </Button>
      )}
    </div>
  );
}
