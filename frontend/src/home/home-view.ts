import { routeDetail, routeFlag, routePlace, type ConnectionContextValue } from '../connection';
import type { MessageKey } from '../i18n';
import type { SubscriptionNode } from '../links';
import { isWireGuardUsable, type Connection, type Service, type Tunnel } from '../routes';

export interface HomeInputs {
  service: Service | null;
  connection: Connection | null;
  tunnel: Tunnel | null;
  node: SubscriptionNode | null;
  controller: Pick<ConnectionContextValue, 'status' | 'route'>;
  driverReady: boolean;
}

/** What the home screen shows of the chosen route and the connection. */
export function homeView({ service, connection, tunnel, node, controller, driverReady }: HomeInputs) {
  const busy = controller.status === 'connecting' || controller.status === 'disconnecting';
  const connected = controller.status === 'connected';
  const subscription = connection?.protocol === 'subscription';
  const ready = service?.status === 'active' && connection?.available === true;
  // A WireGuard node runs on the tunnel driver like a WireGuard route, so it needs it as well.
  const canConnect = subscription
    ? ready && node !== null && (node.engine !== 'wireguard' || driverReady)
    : ready && driverReady && tunnel !== null && connection !== null && isWireGuardUsable(connection);

  const statusKey: MessageKey = connected
    ? 'home.connected'
    : controller.status === 'connecting'
      ? 'home.connecting'
      : controller.status === 'disconnecting'
        ? 'home.disconnecting'
        : 'home.tapToConnect';

  const live = connected ? controller.route : null;
  const location = connection?.location ?? null;
  const place = connected
    ? live && routePlace(live)
    : (location?.country_name ?? service?.location?.country_name ?? null);
  const detail = connected ? live && routeDetail(live) : (tunnel?.name ?? null);
  // undefined: no flag at all; null: the flag's empty box.
  const flagCode: string | null | undefined = connected
    ? live ? routeFlag(live) : undefined
    : (location?.country_code ?? undefined);

  return {
    busy,
    connected,
    subscription,
    canConnect,
    statusKey,
    place: place || null,
    detail: detail || null,
    flagCode,
    locationName: connected ? null : (location?.name ?? null),
  };
}
