import { useQueries } from '@tanstack/react-query';
import { accountQueries } from '../api';
import { useRouteSelection, type Connection, type Service } from '../routes';

export interface ServiceBranch {
  service: Service;
  /** Empty too when the list could not be loaded. */
  connections: Connection[];
}

/** Every service with its connections, fetched side by side. */
export function useServerTree() {
  const { services, serviceList = [] } = useRouteSelection();
  const connectionQueries = useQueries({ queries: serviceList.map((service) => accountQueries.connections(service.id)) });
  const loading = services.isLoading || connectionQueries.some((query) => query.isLoading);
  const branches: ServiceBranch[] = serviceList.map((service, index) => {
    const data = connectionQueries[index]?.data;
    return { service, connections: Array.isArray(data) ? (data as Connection[]) : [] };
  });
  return { loading, branches };
}
