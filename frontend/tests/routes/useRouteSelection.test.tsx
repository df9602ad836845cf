import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../src/api';
import type { JsonObject } from '../../src/links';
import { useRouteSelection } from '../../src/routes';
import { SettingsProvider, useSettings, type RouteSelection } from '../../src/settings';
import { failed, ok, signedIn, startFakeService, type Reply } from '../api/fake-service';
import { other, service, subscription, wireGuard } from './route-records';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {}, trackEvent: () => {} }));

const peer = 'GQ+jS2tF4tsQy5UIi47aYGe/KJnZut0PVqLpzK03VNo=';
const entries = [
  { id: 'n1', name: 'One', protocol: 'vless', uri: 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@v.example:443' },
  { id: 'bad', name: 'Bad', protocol: 'vless', uri: 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@v.example:443?type=kcp' },
  { id: 'n2', name: '', protocol: 'wireguard', uri: `wg://key@127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32` },
];

type Routes = Record<string, Reply | (() => Reply | Promise<Reply>)>;

async function renderSelection(routes: Routes, stored: Partial<RouteSelection> = {}) {
  const fake = startFakeService((request) => {
    const reply = routes[request.path] ?? failed(404, 'NOT_FOUND');
    return typeof reply === 'function' ? reply() : reply;
  });
  await signedIn();
  localStorage.setItem(
    'settings',
    JSON.stringify({ selection: { serviceId: null, connectionId: null, tunnelId: null, nodeId: null, ...stored } }),
  );
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <SettingsProvider>{children}</SettingsProvider>
    </QueryClientProvider>
  );
  const hook = renderHook(() => ({ route: useRouteSelection(), settings: useSettings() }), { wrapper });
  const selection = () => hook.result.current.settings.settings.selection;
  return { ...hook, fake, selection };
}

beforeEach(() => localStorage.clear());

describe('useRouteSelection', () => {
  it('replaces a vanished service by the first active one and clears the levels below', async () => {
    const { selection, result } = await renderSelection(
      {
        '/services': ok([service('A', 'expired'), service('B')]),
        '/services/B/connections': ok([wireGuard(3, [30, 31])]),
      },
      { serviceId: 9, connectionId: 99, tunnelId: 98, nodeId: 97 },
    );
    await waitFor(() => expect(selection()).toEqual({ serviceId: 'B', connectionId: 3, tunnelId: 30, nodeId: null }));
    expect(result.current.route).toMatchObject({ service: { id: 'B' }, connection: { id: 3 }, tunnel: { id: 30 }, node: null });
  });

  it('takes the first service when none is active', async () => {
    const { selection } = await renderSelection({ '/services': ok([service(1, 'expired'), service(2, 'pending')]) });
    await waitFor(() => expect(selection().serviceId).toBe(1));
  });

  it.each([
    ['the first usable connection', [other(2), wireGuard(3)], 3],
    ['the first connection when none is usable', [other(2), subscription(4, '')], 2],
  ])('chooses %s', async (_, connections, chosen) => {
    const { selection } = await renderSelection(
      { '/services': ok([service(1)]), '/services/1/connections': ok(connections) },
      { serviceId: 1 },
    );
    await waitFor(() => expect(selection().connectionId).toBe(chosen));
  });

  it('leaves the selection as it is when the services cannot be read', async () => {
    const stored = { serviceId: 9, connectionId: 3, tunnelId: 4, nodeId: 5 };
    const { result, selection } = await renderSelection({ '/services': failed(500, 'SERVER_ERROR') }, stored);
    await waitFor(() => expect(result.current.route.services.isError).toBe(true));
    expect(selection()).toEqual(stored);
  });

  it('holds a connection id against the new service only once its list has come', async () => {
    let answer: (reply: Reply) => void = () => {};
    const { result, selection } = await renderSelection(
      {
        '/services': ok([service(1), service(2)]),
        '/services/1/connections': ok([wireGuard(3)]),
        '/services/2/connections': () => new Promise<Reply>((resolve) => (answer = resolve)),
      },
      { serviceId: 1, connectionId: 3, tunnelId: 1 },
    );
    await waitFor(() => expect(result.current.route.connection?.id).toBe(3));
    act(() => result.current.route.selectRoute({ serviceId: 2 }));
    await waitFor(() => expect(result.current.route.connections.isFetching).toBe(true));
    expect(selection()).toEqual({ serviceId: 2, connectionId: 3, tunnelId: 1, nodeId: null });
    expect(result.current.route.connection).toBeNull();

    answer(ok([wireGuard(5, [50])]));
    await waitFor(() => expect(selection()).toEqual({ serviceId: 2, connectionId: 5, tunnelId: 50, nodeId: null }));
  });
});

describe('subscription nodes', () => {
  const routes: Routes = {
    '/services': ok([service(1)]),
    '/services/1/connections': ok([wireGuard(3, [30]), subscription(4)]),
    '/services/1/connections/4/subscription': ok({ nodes: entries }),
  };

  it('leaves unusable links out, counts them and replaces a stored id of one', async () => {
    const { result, selection } = await renderSelection(routes, { serviceId: 1, connectionId: 4, nodeId: 'bad' });
    await waitFor(() => expect(selection().nodeId).toBe('n1'));
    const { nodes, node } = result.current.route;
    expect(nodes.nodes.map((n) => [n.engine, n.id, n.name])).toEqual([['xray', 'n1', 'One'], ['wireguard', 'n2', 'n2']]);
    expect(nodes.unsupported).toBe(1);
    expect(node?.id).toBe('n1');
  });

  it('rebuilds the nodes when the split settings change, keeping the selection', async () => {
    const { result, selection } = await renderSelection(routes, { serviceId: 1, connectionId: 4, nodeId: 'n1' });
    await waitFor(() => expect(result.current.route.node?.id).toBe('n1'));
    const before = selection();
    act(() => result.current.settings.updateSplit({ mode: 'disallow', apps: ['game.exe'] }));
    await waitFor(() => {
      const node = result.current.route.node;
      const rules = node?.engine === 'xray' ? ((node.config.routing as JsonObject).rules as JsonObject[]) : [];
      expect(rules).toContainEqual({ type: 'field', process: ['game.exe'], outboundTag: 'direct' });
    });
    expect(selection()).toBe(before);
  });

  it("keeps the other kind's tunnel and node ids while switching between a WireGuard connection and a subscription", async () => {
    const { result, selection } = await renderSelection(routes, { serviceId: 1, connectionId: 3, tunnelId: 30, nodeId: 'n2' });
    await waitFor(() => expect(result.current.route.tunnel?.id).toBe(30));
    act(() => result.current.route.selectRoute({ connectionId: 4 }));
    await waitFor(() => expect(result.current.route.node?.id).toBe('n2'));
    expect(selection()).toEqual({ serviceId: 1, connectionId: 4, tunnelId: 30, nodeId: 'n2' });
    act(() => result.current.route.selectRoute({ connectionId: 3 }));
    await waitFor(() => expect(result.current.route.tunnel?.id).toBe(30));
    expect(selection().nodeId).toBe('n2');
  });
});
