import { CheckIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { Badge, OwnDirection } from '../components/ui';
import { CountryFlag } from '../components/CountryFlag';
import { useI18n } from '../i18n';
import { isSubscriptionUsable, isWireGuardUsable, type Connection } from '../routes';

export interface ConnectionCardProps {
  connection: Connection;
  children: ReactNode;
}

function Where({ connection }: { connection: Connection }) {
  const { t, n } = useI18n();
  if (isSubscriptionUsable(connection)) {
    const count = connection.subscription?.node_count ?? 0;
    return <span>{count !== 0 ? t('servers.nodeCount', { count: n(count) }) : t('settings.subscription')}</span>;
  }
  if (!connection.location) return <span>{t('home.unsupportedProtocol')}</span>;
  return (
    <span className="flex items-center gap-1.5">
      <CountryFlag code={connection.location.country_code} />
      {connection.location.name}
    </span>
  );
}

/** One connection of a service: what it is, whether the provider sees it online, and its routes. */
export function ConnectionCard({ connection, children }: ConnectionCardProps) {
  const { t } = useI18n();
  const online = connection.location?.online;
  return (
    <article data-testid="connection-card" className="flex flex-col gap-2 rounded-xl border border-border bg-card p-4">
      <header className="flex items-start gap-2">
        <span className="flex min-w-0 flex-1 flex-col gap-0.5">
          <OwnDirection className="truncate text-sm font-semibold" text={connection.name} />
          <span className="text-xs text-muted-foreground">
            <Where connection={connection} />
          </span>
        </span>
        {typeof online === 'boolean' &&
          (online ? (
            <Badge data-testid="provider-online" className="border-transparent bg-green-600 text-white">
              <CheckIcon aria-hidden="true" />
              {t('servers.providerOnline')}
            </Badge>
          ) : (
            <Badge data-testid="provider-offline" variant="destructive">
              {t('servers.providerOffline')}
            </Badge>
          ))}
      </header>
      {children}
    </article>
  );
}

/** Which body a connection card gets. */
export function connectionKind(connection: Connection): 'nodes' | 'tunnels' | 'unsupported' {
  if (isSubscriptionUsable(connection)) return 'nodes';
  if (isWireGuardUsable(connection)) return 'tunnels';
  return 'unsupported';
}
