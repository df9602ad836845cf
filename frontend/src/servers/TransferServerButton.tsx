import { CheckIcon } from 'lucide-react';
import { Badge, cn } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import { ChoiceButton } from './ChoiceButton';
import { toneClass } from './tones';
import { occupancyTone, serverDetail, serverLabel, type TransferServer } from './transfer-targets';

export interface TransferServerButtonProps {
  server: TransferServer;
  current: boolean;
  disabled: boolean;
  onChoose(server: TransferServer): void;
}

/** One server of the transfer list: its label, what is known of it, and how full it is. */
export function TransferServerButton({ server, current, disabled, onChoose }: TransferServerButtonProps) {
  const { t } = useI18n();
  const format = useFormatters();
  const detail = serverDetail(server);
  const percent = server.occupancy_percent;
  return (
    <ChoiceButton
      selected={current}
      data-testid="transfer-server"
      data-server={server.id}
      data-current={current || undefined}
      disabled={disabled}
      onClick={() => onChoose(server)}
      className="disabled:cursor-not-allowed disabled:opacity-50"
    >
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium">{serverLabel(server)}</span>
        {detail && <span className="truncate text-xs text-muted-foreground">{detail}</span>}
      </span>
      {typeof percent === 'number' && (
        <span data-testid="occupancy" className={cn('text-xs font-medium tabular-nums', toneClass[occupancyTone(percent)])}>
          {format.percent(percent / 100)}
        </span>
      )}
      {current && (
        <Badge variant="secondary">
          <CheckIcon aria-hidden="true" />
          {t('transfer.current')}
        </Badge>
      )}
    </ChoiceButton>
  );
}
