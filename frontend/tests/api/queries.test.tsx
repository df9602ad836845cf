import { QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { accountQueries, accountRetry, ApiError, createQueryClient, useTicketQuery } from '../../src/api';
import { signedIn, startFakeService } from './fake-service';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));

const minute = 60_000;

describe('cached queries', () => {
  it.each<[string, { queryKey: readonly unknown[]; staleTime?: unknown; enabled?: unknown }, unknown[], number, boolean]>([
    ['init', accountQueries.init(), ['init'], 5 * minute, true],
    ['profile', accountQueries.profile(false), ['profile'], minute, false],
    ['services', accountQueries.services(true), ['services'], minute, true],
    ['connections', accountQueries.connections(4), ['connections', 4], minute, true],
    ['connections without a service', accountQueries.connections(null), ['connections', -1], minute, false],
    ['subscription', accountQueries.subscription(4, 5), ['subscription', 4, 5], 5 * minute, true],
    ['subscription without a connection', accountQueries.subscription(4, null), ['subscription', 4, -1], 5 * minute, false],
    ['transferTargets', accountQueries.transferTargets(4, true), ['transferTargets', 4], 0, true],
    ['transferTargets not asked for', accountQueries.transferTargets(4, false), ['transferTargets', 4], 0, false],
    ['transferTargets without a service', accountQueries.transferTargets(undefined, true), ['transferTargets', -1], 0, false],
    ['testConfig', accountQueries.testConfig(true), ['testConfig'], 0, true],
    ['migration', accountQueries.migration(true), ['migration'], minute, true],
    ['tickets', accountQueries.tickets(true), ['tickets'], minute, true],
    ['ticket', accountQueries.ticket(12), ['tickets', 12], minute, true],
    ['ticket without an id', accountQueries.ticket(null), ['tickets', ''], minute, false],
    ['ticketSummary', accountQueries.ticketSummary(true), ['ticketSummary'], minute, true],
    ['ticketCategories', accountQueries.ticketCategories(true), ['ticketCategories'], 60 * minute, true],
    ['splitTunnelCatalog', accountQueries.splitTunnelCatalog(true), ['splitTunnelCatalog'], 60 * minute, true],
  ])('%s', (_, options, key, staleTime, enabled) => {
    expect(options.queryKey).toEqual(key);
    expect(options.staleTime).toBe(staleTime);
    expect(options.enabled ?? true).toBe(enabled);
  });

  it('refetches the open-ticket count every 5 minutes', () => {
    expect(accountQueries.ticketSummary(true).refetchInterval).toBe(5 * minute);
  });

  it('keeps the cache defaults', () => {
    expect(createQueryClient().getDefaultOptions().queries).toMatchObject({
      staleTime: minute,
      retry: 1,
      refetchOnWindowFocus: false,
    });
  });

  it.each<[string, unknown, number, boolean]>([
    ['a network failure, first time', new ApiError({ code: 'NETWORK_ERROR', status: 0, message: '' }), 0, true],
    ['a network failure, second time', new ApiError({ code: 'NETWORK_ERROR', status: 0, message: '' }), 1, false],
    ['an auth failure', new ApiError({ code: 'AUTH_TOKEN_EXPIRED', status: 401, message: '' }), 0, false],
    ['a 404', new ApiError({ code: 'TICKET_NOT_FOUND', status: 404, message: '' }), 0, false],
    ['a plain error', new Error('x'), 0, true],
  ])('retries %s: %s', (_, error, failures, retry) => {
    expect(accountRetry(failures, error)).toBe(retry);
  });

  it('runs a query with the cache signal and does not retry a 404', async () => {
    const service = startFakeService(() => ({ status: 404, json: { error: { code: 'TICKET_NOT_FOUND' } } }));
    await signedIn(1);
    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useTicketQuery(3), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(service.to('/tickets/3')).toHaveLength(1);
    expect(result.current.error).toMatchObject({ code: 'TICKET_NOT_FOUND' });
  });

  it('cancels the request when the cache cancels the query', async () => {
    const service = startFakeService(() => 'hang');
    await signedIn(1);
    const client = createQueryClient();
    void client.fetchQuery(accountQueries.tickets(true)).catch(() => {});
    await waitFor(() => expect(service.requests).toHaveLength(1));
    await client.cancelQueries({ queryKey: ['tickets'] });
    await waitFor(() => expect(service.cancelled).toEqual([service.requests[0].rid]));
  });
});
