import { CircleCheckIcon, TriangleAlertIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Label, Spinner } from '../components/ui';
import { commandClient, type CoreStatus } from '../generated/commands';
import { useI18n } from '../i18n';
import { leftToRight } from '../update';
import { coreReady, coreStatusOfFailure } from './core-state';
import { MachineText } from './Note';

/** The Xray core's presence and version, asked once when the panel is shown. */
export function CoreStatusPanel() {
  const { t } = useI18n();
  const [status, setStatus] = useState<CoreStatus | null>(null);

  useEffect(() => {
    let shown = true;
    commandClient.xrayCoreStatus().then(
      (answer) => shown && setStatus(answer),
      (reason: unknown) => shown && setStatus(coreStatusOfFailure(reason)),
    );
    return () => {
      shown = false;
    };
  }, []);

  return (
    <div data-testid="core-panel" className="flex flex-col gap-2">
      <Label>{t('settings.core')}</Label>
      {status === null ? (
        <Spinner />
      ) : coreReady(status) ? (
        <div data-testid="core-status" data-state="ready" className="flex items-center gap-3 rounded-lg border p-3">
          <CircleCheckIcon aria-hidden="true" className="size-5 shrink-0 text-green-600 dark:text-green-400" />
          <div className="flex min-w-0 flex-col gap-0.5">
            <span className="text-sm font-medium">{t('settings.coreReady')}</span>
            <span className="text-xs text-muted-foreground">
              {t('settings.coreVersion', { version: leftToRight(status.version) })}
            </span>
          </div>
        </div>
      ) : (
        <div
          data-testid="core-status"
          data-state="missing"
          className="flex items-start gap-3 rounded-lg border border-destructive p-3 text-destructive"
        >
          <TriangleAlertIcon aria-hidden="true" className="size-5 shrink-0" />
          <div className="flex min-w-0 flex-col gap-0.5">
            <span className="text-sm font-medium">{t('settings.coreMissing')}</span>
            {status.error && (
              <MachineText className="text-xs" data-testid="core-error">
                {status.error}
              </MachineText>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
