import { useEffect } from 'react';
import { Spinner, OwnDirection } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import { routeProbeKey, usePing, type ProbeResult } from '../probing';
import { isWireGuardUsable, useRouteSelection, type Connection, type Tunnel } from '../routes';
import { ChoiceButton } from './ChoiceButton';
import { PickerDialog } from './PickerDialog';
import { probeStatusLabel } from './probe-status';
import { RouteBadge } from './RouteBadge';
import { scanTargets } from './scan-targets';
import { toneClass } from './tones';
import type { OpenState } from './open-state';
import { LeftToRight } from './LeftToRight';

function RelayResult({ result }: { result: ProbeResult }) {
  const { t } = useI18n();
  const format = useFormatters();
  const label = probeStatusLabel(result.status);
  const roundTrip = result.rttMs != null;
  return (
    <span data-testid="relay-result" className={`flex flex-col items-end text-xs ${toneClass[label.tone]}`}>
      <span className="text-sm font-medium tabular-nums">{roundTrip ? format.ms(result.rttMs) : t(label.key)}</span>
      {roundTrip && <span>{t(label.key)}</span>}
    </span>
  );
}

/** Chooses a tunnel among the selected service's WireGuard connections, measuring them on opening. */
export function RelayPicker({ open, onOpenChange }: OpenState) {
  const { t } = useI18n();
  const { serviceId, connections, connectionList: list, connectionId, tunnelId, selectRoute } = useRouteSelection();
  const ping = usePing();
  const { scan } = ping;

  useEffect(() => {
    if (!open || serviceId === null || !list) return;
    const targets = scanTargets({ id: serviceId }, list);
    // A refused probe leaves the rows without results; there is nothing more to show.
    if (targets.length > 0) scan(targets).catch(() => {});
  }, [open, serviceId, list, scan]);

  const rows = (list ?? []).filter(isWireGuardUsable).flatMap((connection) => connection.tunnels.map((tunnel) => ({ connection, tunnel })));
  const choose = (connection: Connection, tunnel: Tunnel) => {
    selectRoute({ connectionId: connection.id, tunnelId: tunnel.id });
    onOpenChange(false);
  };

  let body;
  if (connections.isLoading) body = <Spinner className="mx-auto size-6" />;
  else if (rows.length === 0) {
    body = <p className="text-sm text-muted-foreground">{t(list && list.length > 0 ? 'home.noSupportedConnections' : 'home.noRelays')}</p>;
  } else {
    body = rows.map(({ connection, tunnel }) => {
      const result = ping.results[routeProbeKey(connection.id, tunnel.id)];
      return (
        <ChoiceButton
          key={routeProbeKey(connection.id, tunnel.id)}
          data-testid="relay-choice"
          selected={connection.id === connectionId && tunnel.id === tunnelId}
          onClick={() => choose(connection, tunnel)}
        >
          <span className="flex min-w-0 flex-1 flex-col">
            <span className="flex items-center gap-2">
              <OwnDirection className="truncate text-sm font-medium" text={tunnel.name} />
              <RouteBadge tunnel={tunnel} />
            </span>
            {tunnel.description ? (
              <OwnDirection className="truncate text-xs text-muted-foreground" text={tunnel.description} />
            ) : (
              <span className="truncate text-xs text-muted-foreground">
                <LeftToRight>{`${tunnel.host}:${tunnel.port}`}</LeftToRight>
              </span>
            )}
          </span>
          {result && <RelayResult result={result} />}
        </ChoiceButton>
      );
    });
  }

  return (
    <PickerDialog open={open} onOpenChange={onOpenChange} title={t('home.relayPicker')} busy={ping.scanning} testId="relay-picker">
      {body}
    </PickerDialog>
  );
}
