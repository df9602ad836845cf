import { ChevronLeftIcon, ChevronRightIcon, ServerCogIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from '../components/ui';
import { useI18n } from '../i18n';
import { CountryFlag } from '../components/CountryFlag';

export interface RouteButtonProps {
  label: string;
  value: string;
  disabled: boolean;
  onClick(): void;
  /** Before the value, e.g. a flag. */
  lead?: ReactNode;
  /** In place of the chevron. */
  icon?: ReactNode;
  testId: string;
}

function RouteButton({ label, value, disabled, onClick, lead, icon, testId }: RouteButtonProps) {
  const { direction } = useI18n();
  const Chevron = direction === 'rtl' ? ChevronLeftIcon : ChevronRightIcon;
  return (
    <button
      type="button"
      data-testid={testId}
      disabled={disabled}
      onClick={onClick}
      title={value}
      className={cn(
        'flex min-w-0 flex-1 items-center gap-2 rounded-xl border border-border bg-card px-3 py-2 text-start transition-colors',
        'hover:bg-accent disabled:cursor-not-allowed disabled:opacity-60',
      )}
    >
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="text-xs text-muted-foreground">{label}</span>
        <span className="flex min-w-0 items-center gap-1.5 text-sm font-medium">
          {lead}
          <span className="truncate">{value}</span>
        </span>
      </span>
      {icon ?? <Chevron aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />}
    </button>
  );
}

/** The dialogs the route buttons open. */
export type RouteDialog = 'service' | 'relay' | 'node' | 'transfer';

export interface RouteButtonsProps {
  place: string | null;
  flagCode: string | null | undefined;
  subscription: boolean;
  secondValue: string;
  locationName: string | null;
  locked: boolean;
  nodesLoading: boolean;
  serviceActive: boolean;
  onPick(dialog: RouteDialog): void;
}

export function RouteButtons(props: RouteButtonsProps) {
  const { t } = useI18n();
  const { place, flagCode, subscription, secondValue, locationName, locked, nodesLoading, serviceActive, onPick } = props;
  return (
    <div className="flex w-full gap-2">
      <RouteButton
        testId="pick-service"
        label={t('home.pickService')}
        value={place ?? t('home.noRoute')}
        lead={flagCode !== undefined ? <CountryFlag code={flagCode} /> : undefined}
        disabled={locked}
        onClick={() => onPick('service')}
      />
      <RouteButton
        testId="pick-second"
        label={t(subscription ? 'home.pickNode' : 'home.pickRelay')}
        value={secondValue}
        disabled={locked || (subscription && nodesLoading)}
        onClick={() => onPick(subscription ? 'node' : 'relay')}
      />
      <RouteButton
        testId="change-server"
        label={t('home.changeServer')}
        value={locationName ?? '—'}
        icon={<ServerCogIcon aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />}
        disabled={locked || !serviceActive}
        onClick={() => onPick('transfer')}
      />
    </div>
  );
}
