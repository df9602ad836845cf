import type { ConnectionRoute, ConnectRequest, Engine } from './types';

export function routeFromRequest(request: ConnectRequest): ConnectionRoute {
  const { service, connection } = request;
  const common = {
    serviceId: service.id,
    serviceTitle: service.title,
    connectionId: connection.id,
    connectionName: connection.name,
  };
  if (request.kind === 'subscription') {
    return { kind: 'subscription', ...common, nodeId: request.node.id, nodeName: request.node.name };
  }
  const location = connection.location;
  return {
    kind: 'wireguard',
    ...common,
    locationId: location?.id ?? null,
    locationName: location?.name ?? '',
    countryCode: location?.country_code ?? null,
    tunnelId: request.tunnel.id,
    tunnelName: request.tunnel.name,
  };
}

/** A subscription's WireGuard node runs on the tunnel engine like a WireGuard route. */
export function engineOf(request: ConnectRequest): Engine {
  if (request.kind === 'wireguard' || request.node.engine === 'wireguard') return 'wireguard';
  return 'subscription';
}

/** Where the route goes: the location, or the node of a subscription. */
export const routePlace = (route: ConnectionRoute): string =>
  route.kind === 'wireguard' ? route.locationName : route.nodeName;

/** The line under the place: the tunnel, or the subscription's connection. */
export const routeDetail = (route: ConnectionRoute): string =>
  route.kind === 'wireguard' ? route.tunnelName : route.connectionName;

export const routeFlag = (route: ConnectionRoute): string | null =>
  route.kind === 'wireguard' ? route.countryCode : null;
