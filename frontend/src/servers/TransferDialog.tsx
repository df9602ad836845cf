import { errorMessageKey, useTransferTargetsQuery } from '../api';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { useRouteSelection } from '../routes';
import { readTransferTargets } from './transfer-targets';
import { TransferConfirm } from './TransferConfirm';
import { TransferList } from './TransferList';
import { useTransfer } from './useTransfer';
import type { OpenState } from './open-state';

/** Moves the selected service to another of the provider's servers. */
export function TransferDialog({ open, onOpenChange }: OpenState) {
  const { t } = useI18n();
  const { service } = useRouteSelection();
  // Never fresh: every opening asks again, so a server filled up meanwhile is not offered.
  const targetsQuery = useTransferTargetsQuery(service?.id, open);
  const transfer = useTransfer(service, open, () => onOpenChange(false));
  // A change under way must finish here: closing would hide whether it went through.
  const changeOpen = (next: boolean) => {
    if (!next && transfer.working) return;
    onOpenChange(next);
  };

  const targets = readTransferTargets(targetsQuery.data);
  let body;
  if (!service) body = null;
  else if (transfer.chosen) {
    body = (
      <TransferConfirm
        server={transfer.chosen}
        mustDisconnect={transfer.mustDisconnect}
        working={transfer.working}
        error={transfer.error}
        onConfirm={() => void transfer.confirm()}
        onBack={transfer.back}
      />
    );
  } else if (targetsQuery.isFetching) {
    body = <Spinner className="mx-auto size-6" />;
  } else if (targetsQuery.isError) {
    body = (
      <div data-testid="transfer-load-failed" className="flex flex-col items-center gap-3 text-center">
        <p className="text-sm text-destructive">{t(errorMessageKey(targetsQuery.error))}</p>
        <Button variant="outline" size="sm" onClick={() => void targetsQuery.refetch()}>
          {t('common.retry')}
        </Button>
      </div>
    );
  } else if (!targets.available) {
    body = (
      <p data-testid="transfer-unavailable" className="text-sm text-muted-foreground">
        {targets.unavailable_reason || t('transfer.unavailable')}
      </p>
    );
  } else {
    body = <TransferList service={service} targets={targets} error={transfer.error} onChoose={transfer.choose} />;
  }

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent data-testid="transfer-dialog">
        <DialogHeader>
          <DialogTitle>{t('transfer.title')}</DialogTitle>
          <DialogDescription>{t('transfer.subtitle')}</DialogDescription>
        </DialogHeader>
        {body}
      </DialogContent>
    </Dialog>
  );
}
