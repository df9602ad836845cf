import { Badge } from '../components/ui';
import { useI18n } from '../i18n';
import type { Tunnel } from '../routes';

/** "Direct" for a direct tunnel; any other type is a relay. */
export function RouteBadge({ tunnel }: { tunnel: Pick<Tunnel, 'type'> }) {
  const { t } = useI18n();
  return <Badge variant="secondary">{t(tunnel.type === 'direct' ? 'home.routeDirect' : 'home.routeRelay')}</Badge>;
}
