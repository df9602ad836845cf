import type { RouteScanTarget } from '../probing';
import { isWireGuardUsable, type Connection, type Service } from '../routes';

/** One target per tunnel of each usable WireGuard connection, in list order; subscriptions give none. */
export function scanTargets(service: Pick<Service, 'id'>, connections: readonly Connection[]): RouteScanTarget[] {
  return connections.filter(isWireGuardUsable).flatMap((connection) =>
    connection.tunnels.map((tunnel) => ({
      serviceId: service.id,
      connectionId: connection.id,
      locationId: connection.location?.id ?? null,
      tunnelId: tunnel.id,
    })),
  );
}
