import { OwnDirection } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import { useNavigation } from '../navigation';
import { routeProbeKey, type RouteResults } from '../probing';
import type { Connection } from '../routes';
import { useSettings } from '../settings';
import { ConnectionCard, connectionKind } from './ConnectionCard';
import { NodeList } from './NodeList';
import { serviceSummary } from './service-summary';
import { TunnelRow } from './TunnelRow';
import type { ServiceBranch } from './useServerTree';

export interface ServiceSectionProps {
  branch: ServiceBranch;
  results: RouteResults;
}

/** A service on the servers screen: its state, then each connection with its tunnels or servers. */
export function ServiceSection({ branch, results }: ServiceSectionProps) {
  const i18n = useI18n();
  const format = useFormatters();
  const { settings, selectRoute } = useSettings();
  const { go } = useNavigation();
  const { service, connections } = branch;
  const { t } = i18n;

  const body = (connection: Connection) => {
    switch (connectionKind(connection)) {
      case 'nodes':
        return <NodeList service={service} connection={connection} />;
      case 'tunnels':
        return (
          <ul className="flex flex-col divide-y divide-border">
            {connection.tunnels.map((tunnel) => (
              <TunnelRow
                key={tunnel.id}
                tunnel={tunnel}
                result={results[routeProbeKey(connection.id, tunnel.id)]}
                selected={tunnel.id === settings.selection.tunnelId}
                onUse={() => {
                  selectRoute({ serviceId: service.id, connectionId: connection.id, tunnelId: tunnel.id });
                  go('connection');
                }}
              />
            ))}
          </ul>
        );
      default:
        return <p className="text-sm text-muted-foreground">{t('home.unsupportedProtocol')}</p>;
    }
  };

  return (
    <section data-testid="service-section" className="flex flex-col gap-3">
      <header className="flex flex-wrap items-baseline gap-x-3 gap-y-1">
        <OwnDirection as="h2" className="text-lg font-semibold" text={service.title} />
        <span data-testid="service-summary" className="text-sm text-muted-foreground">
          {serviceSummary(service, i18n, format)}
        </span>
      </header>
      {connections.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t('home.noConnections')}</p>
      ) : (
        connections.map((connection) => (
          <ConnectionCard key={connection.id} connection={connection}>
            {body(connection)}
          </ConnectionCard>
        ))
      )}
    </section>
  );
}
