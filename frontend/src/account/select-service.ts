import type { QueryClient } from '@tanstack/react-query';
import { accountQueries } from '../api';
import type { Service } from '../routes';
import type { Identifier, RouteSelection } from '../settings';

/**
 * After an offer or a free test created or changed a service: the services
 * are fetched again and, when the list holds that service, it becomes the
 * chosen route's service with everything below it left for the user to pick.
 */
export async function selectChangedService(
  client: QueryClient,
  selectRoute: (patch: Partial<RouteSelection>) => void,
  serviceId: Identifier | null,
): Promise<void> {
  let services: unknown;
  try {
    services = await client.fetchQuery({ ...accountQueries.services(true), staleTime: 0 });
  } catch {
    return; // the list stays as it was; nothing to select from
  }
  if (serviceId === null || !Array.isArray(services)) return;
  if ((services as Service[]).some((service) => service.id === serviceId)) {
    selectRoute({ serviceId, connectionId: null, tunnelId: null, nodeId: null });
  }
}
