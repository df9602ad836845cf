import { useEffect } from 'react';
import { useConnectionsQuery, useServicesQuery } from '../api';
import type { SubscriptionNode } from '../links';
import { useSettings } from '../settings';
import { correctSelection } from './correct-selection';
import type { Connection, Service, Tunnel } from './records';
import { useSubscriptionNodes } from './useSubscriptionNodes';

const listOrNothing = <T>(data: unknown): T[] | undefined => (Array.isArray(data) ? (data as T[]) : undefined);

/** The chosen route through service, connection, tunnel and node, kept valid against what the service returns. */
export function useRouteSelection() {
  const { settings, selectRoute } = useSettings();
  const { selection } = settings;
  const { serviceId, connectionId, tunnelId, nodeId } = selection;

  const services = useServicesQuery(true);
  const connections = useConnectionsQuery(serviceId);
  const serviceList = listOrNothing<Service>(services.data);
  const connectionList = serviceId === null ? undefined : listOrNothing<Connection>(connections.data);

  const service = serviceList?.find((entry) => entry.id === serviceId) ?? null;
  const connection = connectionList?.find((entry) => entry.id === connectionId) ?? null;
  const tunnels: Tunnel[] = Array.isArray(connection?.tunnels) ? connection.tunnels : [];
  const tunnel = tunnels.find((entry) => entry.id === tunnelId) ?? null;
  const nodes = useSubscriptionNodes(serviceId, connection);
  const node: SubscriptionNode | null = nodes.nodes.find((entry) => entry.id === nodeId) ?? null;

  const nodeList = nodes.nodes;
  useEffect(() => {
    const patch = correctSelection(selection, {
      services: serviceList,
      connections: connectionList && { serviceId, list: connectionList },
      nodes: connection ? { serviceId, connectionId: connection.id, list: nodeList } : undefined,
    });
    if (patch) selectRoute(patch);
  }, [selection, serviceId, serviceList, connectionList, connection, nodeList, selectRoute]);

  return {
    services,
    connections,
    /** The services as a list; undefined until one has come. */
    serviceList,
    /** The selected service's connections as a list; undefined without a service or until one has come. */
    connectionList,
    service,
    connection,
    tunnel,
    nodes,
    node,
    serviceId,
    connectionId,
    tunnelId,
    nodeId,
    selectRoute,
  };
}
