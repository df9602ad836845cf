import { CheckIcon } from 'lucide-react';
import { Button, OwnDirection } from '../components/ui';
import { useI18n } from '../i18n';
import type { ProbeResult } from '../probing';
import type { Tunnel } from '../routes';
import { ProbeResultView } from './ProbeResultView';
import { RouteBadge } from './RouteBadge';
import { LeftToRight } from './LeftToRight';

export interface TunnelRowProps {
  tunnel: Tunnel;
  result: ProbeResult | undefined;
  selected: boolean;
  onUse(): void;
}

/** One tunnel on the servers screen: where it goes, how it measured, and the button that takes it. */
export function TunnelRow({ tunnel, result, selected, onUse }: TunnelRowProps) {
  const { t } = useI18n();
  return (
    <li data-testid="tunnel-row" className="flex flex-wrap items-center gap-3 py-2">
      <span className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="flex items-center gap-2">
          <OwnDirection className="truncate text-sm font-medium" text={tunnel.name} />
          <RouteBadge tunnel={tunnel} />
        </span>
        <span className="truncate text-xs text-muted-foreground">
          <LeftToRight>{`${tunnel.host}:${tunnel.port} · ${tunnel.transport}`}</LeftToRight>
        </span>
      </span>
      <ProbeResultView result={result} />
      <Button size="sm" variant={selected ? 'default' : 'outline'} onClick={onUse}>
        {selected && <CheckIcon aria-hidden="true" />}
        {t('servers.use')}
      </Button>
    </li>
  );
}
