import { QueryClient, queryOptions, useQuery } from '@tanstack/react-query';
import { ApiError } from './api-error';
import * as api from './endpoints';

const minute = 60_000;

/** The server-state cache: fresh for 60 s, one retry, no refetch on focus. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { staleTime: minute, retry: 1, refetchOnWindowFocus: false } },
  });
}

/** No retry for a sign-in failure or a 404; at most one otherwise. */
export function accountRetry(failureCount: number, error: unknown): boolean {
  if (error instanceof ApiError && (error.isAuthFailure || error.status === 404)) return false;
  return failureCount < 1;
}

type Id = string | number;
const common = { retry: accountRetry } as const;

/** Every cached account-service query with its key. */
export const accountQueries = {
  init: () =>
    queryOptions({ ...common, queryKey: ['init'], queryFn: ({ signal }) => api.getInit(signal), staleTime: 5 * minute }),
  profile: (enabled: boolean) =>
    queryOptions({ ...common, queryKey: ['profile'], queryFn: ({ signal }) => api.getProfile(signal), enabled, staleTime: minute }),
  services: (enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['services'],
      queryFn: ({ signal }) => api.getServices('all', signal),
      enabled,
      staleTime: minute,
    }),
  connections: (serviceId: Id | null | undefined) =>
    queryOptions({
      ...common,
      queryKey: ['connections', serviceId ?? -1],
      queryFn: ({ signal }) => api.getConnections(serviceId!, signal),
      enabled: serviceId != null,
      staleTime: minute,
    }),
  subscription: (serviceId: Id | null | undefined, connectionId: Id | null | undefined) =>
    queryOptions({
      ...common,
      queryKey: ['subscription', serviceId ?? -1, connectionId ?? -1],
      queryFn: ({ signal }) => api.getSubscription(serviceId!, connectionId!, signal),
      enabled: serviceId != null && connectionId != null,
      staleTime: 5 * minute,
    }),
  transferTargets: (serviceId: Id | null | undefined, enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['transferTargets', serviceId ?? -1],
      queryFn: ({ signal }) => api.getTransferTargets(serviceId!, signal),
      enabled: enabled && serviceId != null,
      staleTime: 0,
    }),
  testConfig: (enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['testConfig'],
      queryFn: ({ signal }) => api.getTestConfig(signal),
      enabled,
      staleTime: 0,
    }),
  migration: (enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['migration'],
      queryFn: ({ signal }) => api.getMigration(signal),
      enabled,
      staleTime: minute,
    }),
  tickets: (enabled: boolean) =>
    queryOptions({ ...common, queryKey: ['tickets'], queryFn: ({ signal }) => api.getTickets(signal), enabled, staleTime: minute }),
  ticket: (id: Id | null | undefined) =>
    queryOptions({
      ...common,
      queryKey: ['tickets', id ?? ''],
      queryFn: ({ signal }) => api.getTicket(id!, signal),
      enabled: id != null && id !== '',
      staleTime: minute,
    }),
  ticketSummary: (enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['ticketSummary'],
      queryFn: ({ signal }) => api.getTicketSummary(signal),
      enabled,
      staleTime: minute,
      refetchInterval: 5 * minute,
    }),
  ticketCategories: (enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['ticketCategories'],
      queryFn: ({ signal }) => api.getTicketCategories(signal),
      enabled,
      staleTime: 60 * minute,
    }),
  splitTunnelCatalog: (enabled: boolean) =>
    queryOptions({
      ...common,
      queryKey: ['splitTunnelCatalog'],
      queryFn: ({ signal }) => api.getSplitTunnelCatalog(signal),
      enabled,
      staleTime: 60 * minute,
    }),
};

export const useInitQuery = () => useQuery(accountQueries.init());
export const useProfileQuery = (enabled: boolean) => useQuery(accountQueries.profile(enabled));
export const useServicesQuery = (enabled: boolean) => useQuery(accountQueries.services(enabled));
export const useConnectionsQuery = (serviceId: Id | null | undefined) => useQuery(accountQueries.connections(serviceId));
export const useSubscriptionQuery = (serviceId: Id | null | undefined, connectionId: Id | null | undefined) =>
  useQuery(accountQueries.subscription(serviceId, connectionId));
export const useTransferTargetsQuery = (serviceId: Id | null | undefined, enabled: boolean) =>
  useQuery(accountQueries.transferTargets(serviceId, enabled));
export const useTestConfigQuery = (enabled: boolean) => useQuery(accountQueries.testConfig(enabled));
export const useMigrationQuery = (enabled: boolean) => useQuery(accountQueries.migration(enabled));
export const useTicketsQuery = (enabled: boolean) => useQuery(accountQueries.tickets(enabled));
export const useTicketQuery = (id: Id | null | undefined) => useQuery(accountQueries.ticket(id));
export const useTicketSummaryQuery = (enabled: boolean) => useQuery(accountQueries.ticketSummary(enabled));
export const useTicketCategoriesQuery = (enabled: boolean) => useQuery(accountQueries.ticketCategories(enabled));
export const useSplitTunnelCatalogQuery = (enabled: boolean) => useQuery(accountQueries.splitTunnelCatalog(enabled));
