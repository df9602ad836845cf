import { Button, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { toneClass } from './tones';
import { serverLabel, type TransferServer } from './transfer-targets';

export interface TransferConfirmProps {
  server: TransferServer;
  mustDisconnect: boolean;
  working: boolean;
  error: string | null;
  onConfirm(): void;
  onBack(): void;
}

/** The confirmation face: where to, what happens to a running connection, and the last error. */
export function TransferConfirm({ server, mustDisconnect, working, error, onConfirm, onBack }: TransferConfirmProps) {
  const { t } = useI18n();
  return (
    <div data-testid="transfer-confirm" className="flex flex-col gap-3">
      <p className="text-base font-semibold">{t('transfer.confirmTitle', { server: serverLabel(server) })}</p>
      {mustDisconnect && (
        <p data-testid="transfer-disconnect-first" className={`text-sm ${toneClass.amber}`}>
          {t('transfer.disconnectFirst')}
        </p>
      )}
      {error && (
        <p data-testid="transfer-error" className="text-sm text-destructive">
          {error}
        </p>
      )}
      <div className="flex flex-col-reverse gap-2 sm:flex-row sm:justify-end">
        <Button variant="outline" onClick={onBack} disabled={working}>
          {t('common.cancel')}
        </Button>
        <Button onClick={onConfirm} disabled={working}>
          {working && <Spinner />}
          {t(working ? 'transfer.working' : 'transfer.confirm')}
        </Button>
      </div>
    </div>
  );
}
