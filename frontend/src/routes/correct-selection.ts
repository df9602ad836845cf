import type { RouteSelection } from '../settings';
import type { SubscriptionNode } from '../links';
import { isConnectionUsable, type Connection, type Service } from './records';

/**
 * The lists known now, each with the selection it was fetched for: a list is
 * only ever held against the selection it belongs to.
 */
export interface KnownLists {
  services?: readonly Service[];
  connections?: { serviceId: RouteSelection['serviceId']; list: readonly Connection[] };
  nodes?: {
    serviceId: RouteSelection['serviceId'];
    connectionId: RouteSelection['connectionId'];
    list: readonly SubscriptionNode[];
  };
}

const lacks = <T extends { id: unknown }>(list: readonly T[] | undefined, id: unknown): list is readonly T[] =>
  list !== undefined && list.length > 0 && !list.some((entry) => entry.id === id);

/**
 * The changes that make the selection valid against the known lists: a
 * missing entry is replaced by the first suitable one and the levels below it
 * are cleared. Null when nothing needs to change. An empty or unknown list
 * changes nothing.
 */
export function correctSelection(current: RouteSelection, lists: KnownLists): Partial<RouteSelection> | null {
  const next = { ...current };

  if (lacks(lists.services, next.serviceId)) {
    const chosen = lists.services.find((service) => service.status === 'active') ?? lists.services[0];
    Object.assign(next, { serviceId: chosen.id, connectionId: null, tunnelId: null, nodeId: null });
  }

  const connections = lists.connections?.serviceId === next.serviceId ? lists.connections.list : undefined;
  if (lacks(connections, next.connectionId)) {
    const chosen = connections.find(isConnectionUsable) ?? connections[0];
    Object.assign(next, { connectionId: chosen.id, tunnelId: null, nodeId: null });
  }

  const connection = connections?.find((entry) => entry.id === next.connectionId);
  const tunnels = Array.isArray(connection?.tunnels) ? connection.tunnels : undefined;
  if (lacks(tunnels, next.tunnelId)) next.tunnelId = tunnels[0].id;

  const nodes = lists.nodes;
  const nodesApply = nodes && nodes.serviceId === next.serviceId && nodes.connectionId === next.connectionId;
  if (nodesApply && lacks(nodes.list, next.nodeId)) next.nodeId = nodes.list[0].id;

  const patch: Partial<RouteSelection> = {};
  for (const key of ['serviceId', 'connectionId', 'tunnelId', 'nodeId'] as const) {
    if (next[key] !== current[key]) patch[key] = next[key];
  }
  return Object.keys(patch).length > 0 ? patch : null;
}
