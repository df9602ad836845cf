import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProbeResult } from '../../src/probing';
import type { Connection, Service } from '../../src/routes';
import { ServersScreen } from '../../src/servers';
import { setFakeHandler } from '../../src/shell/browser';
import { failed } from '../api/fake-service';
import { deferred } from '../connection/harness';
import { other, service, subscription, wireGuard } from '../routes/route-records';
import { renderServers, type World } from './render-servers';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

beforeEach(() => localStorage.clear());

const gib = 1024 ** 3;
const day = 86_400_000;

const premium: Service = {
  ...service(1), title: 'Premium', expires_at: new Date(Date.now() + 2.5 * day).toISOString(),
  traffic: { unlimited: false, total_bytes: 100 * gib, used_bytes: 12 * gib, remaining_bytes: 88 * gib },
};
const basic: Service = { ...service(2, 'expired'), title: 'Basic' };
const fresh: Service = { ...service(3, 'provisioning'), title: 'Fresh' };

const frankfurt: Connection = { ...wireGuard(11, [110, 111]), name: 'Frankfurt', location: { id: 1, name: 'Frankfurt', country_code: 'DE', country_name: 'Germany', online: true } };
frankfurt.tunnels[1] = { ...frankfurt.tunnels[1], type: 'relay', host: '10.0.0.9', port: 443, transport: 'tcp' };
const vienna: Connection = { ...wireGuard(21, [210]), name: 'Vienna', location: { id: 2, name: 'Vienna', country_code: 'AT', country_name: 'Austria', online: false } };
const nodes: Connection = { ...subscription(12), name: 'Many nodes' };
const emptySubscription: Connection = { ...subscription(14), name: 'No count', subscription: { url: 'https://sub.example/y', node_count: 0 } };
const legacy: Connection = { ...other(15), name: 'Legacy' };
const nowhere: Connection = { ...other(16), name: 'Nowhere', location: null };

const vless = (id: string, host: string) => ({ id, name: `Node ${id}`, protocol: 'vless', uri: `vless://b831381d-6324-4d53-ad4f-8cda48b30811@${host}:443` });

const world = (fields: Partial<World> = {}): World => ({
  services: [premium, basic, fresh],
  connections: { 1: [frankfurt, nodes, emptySubscription, legacy, nowhere], 4: [vienna] },
  subscriptions: { '1/12': [vless('a', 'a.example'), vless('b', 'b.example'), { ...vless('bad', 'x.example'), uri: 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@x.example:1?type=kcp' }] },
  // The expired service's list fails; it counts as empty.
  route: (request) => (request.path === '/services/2/connections' ? failed(404, 'SERVICE_NOT_FOUND') : undefined),
  view: 'servers',
  ...fields,
});

const probeResult = (key: string, scanId: string, fields: Partial<ProbeResult>): ProbeResult => ({
  scanId, key, handshakeMs: null, dataMs: null, rttMs: null, loss: null, status: 'COMPLETE', ...fields,
});

const sections = () => screen.getAllByTestId('service-section');
const cardNamed = (name: string) => screen.getAllByTestId('connection-card').find((card) => card.querySelector('header')?.textContent?.startsWith(name))!;

async function openScreen(options: World = world()) {
  const view = await renderServers(<ServersScreen />, options);
  await waitFor(() => expect(screen.queryAllByTestId('service-section').length + screen.queryAllByTestId('no-service').length).toBeGreaterThan(0));
  return view;
}

describe('the servers screen', () => {
  it.each<[string, World]>([
    ['the services', world({ route: (r) => (r.path === '/services' ? 'hang' : undefined) })],
    ['one connection list', world({ route: (r) => (r.path === '/services/3/connections' ? 'hang' : undefined) })],
  ])('is loading while %s load', async (_, options) => {
    await renderServers(<ServersScreen />, options);
    const page = screen.getByTestId('servers-screen');
    await waitFor(() => expect(within(page).getByRole('status')).toBeTruthy());
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(screen.queryByTestId('service-section')).toBeNull();
  });

  it('says there is no service', async () => {
    await openScreen(world({ services: [] }));
    expect(screen.getByTestId('no-service').textContent).toBe('You have no active service');
    expect(screen.queryByTestId('test-all')).toBeNull();
  });

  it('heads each service with its state, and notes those without connections', async () => {
    await openScreen();
    expect(sections().map((s) => [s.querySelector('h2')?.textContent, within(s).getByTestId('service-summary').textContent])).toEqual([
      ['Premium', '3 days left · 88 GB'],
      ['Basic', 'Expired'],
      ['Fresh', 'Awaiting provisioning'],
    ]);
    expect(sections().map((s) => within(s).queryByText('This service has no provisioned configs yet.') !== null)).toEqual([false, true, true]);
  });

  it('describes each connection by its kind and whether the provider sees it online', async () => {
    await openScreen(world({ services: [premium, { ...service(4), title: 'Other' }] }));
    const headers = screen.getAllByTestId('connection-card').map((card) => card.querySelector('header')!);
    expect(headers.map((h) => h.textContent)).toEqual([
      'FrankfurtFrankfurtOnline', 'Many nodes2 servers', 'No countV2Ray', 'LegacyFrankfurt', 'NowhereUnsupported protocol', 'ViennaViennaOffline',
    ]);
    expect(headers[0].querySelector('[data-flag="DE"]')).toBeTruthy();
    expect(within(headers[0]).getByTestId('provider-online').className).toContain('bg-green-600');
    expect(within(headers[5]).getByTestId('provider-offline').className).toContain('bg-destructive');
    expect(within(cardNamed('Legacy')).getAllByText('Unsupported protocol')).toHaveLength(1);
  });

  it('tests every tunnel of every service at once and shows each result', async () => {
    const probe = deferred();
    const calls: string[][] = [];
    setFakeHandler('probe_routes', async (args) => {
      calls.push((args.targets as { key: string }[]).map((t) => t.key));
      await probe.promise;
      const id = String(args.scanId);
      return [
        probeResult('11:110', id, { rttMs: 42.4, handshakeMs: 30.2, loss: 0 }),
        probeResult('11:111', id, { status: 'DATA_PLANE_FAILED', loss: 0.25 }),
      ];
    });
    await openScreen(world({ services: [premium, { ...service(4), title: 'Other' }] }));
    const rows = screen.getAllByTestId('tunnel-row');
    expect(rows.map((row) => within(row).getByTestId('probe-result').textContent)).toEqual(['Not tested', 'Not tested', 'Not tested']);
    expect(screen.getByText('Measures the network path to the server only.')).toBeTruthy();

    const testAll = screen.getByTestId('test-all') as HTMLButtonElement;
    fireEvent.click(testAll);
    await waitFor(() => expect(calls).toEqual([['11:110', '11:111', '21:210']]));
    expect([testAll.textContent, testAll.disabled]).toEqual(['Testing…', true]);

    await act(async () => probe.resolve(undefined));
    await waitFor(() => expect(testAll.textContent).toBe('Test all'));
    const lines = screen.getAllByTestId('tunnel-row').map((row) => [
      within(row).queryByTestId('probe-main')?.textContent ?? within(row).getByTestId('probe-result').textContent,
      within(row).queryByTestId('probe-detail')?.textContent?.replace(/[\u2066-\u2069]/g, '') ?? null,
      within(row).queryByTestId('probe-main')?.className.match(/text-(green-600|amber-600)/)?.[1] ?? null,
    ]);
    expect(lines).toEqual([
      ['42 ms', 'Working · handshake 30 ms · 0% loss', 'green-600'],
      ['No traffic', ' · 25% loss', 'amber-600'],
      ['Not tested', null, null],
    ]);
  });

  it('has nothing to test when no service has a usable WireGuard connection', async () => {
    await openScreen(world({ services: [premium], connections: { 1: [nodes, legacy] } }));
    expect((screen.getByTestId('test-all') as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows where each tunnel goes, and uses one by switching to the connection view', async () => {
    const { selections } = await openScreen(world({ selection: { serviceId: 2, connectionId: 5, tunnelId: 111, nodeId: 'a' } }));
    const rows = screen.getAllByTestId('tunnel-row');
    expect(rows.map((row) => row.querySelector('bdi[dir="ltr"]')?.textContent)).toEqual(['wg.example:51820 · udp', '10.0.0.9:443 · tcp']);
    expect(rows.map((row) => within(row).getByText(/^(Direct|Relay)$/).textContent)).toEqual(['Direct', 'Relay']);
    // Only the tunnel id is compared.
    const buttons = rows.map((row) => within(row).getByRole('button', { name: 'Use this route' }));
    expect(buttons.map((b) => [b.className.includes('bg-primary'), b.querySelector('svg') !== null])).toEqual([[false, false], [true, true]]);

    fireEvent.click(buttons[0]);
    expect(selections).toContainEqual({ serviceId: 1, connectionId: 11, tunnelId: 110, nodeId: 'a' });
    expect(screen.getByTestId('current-view').textContent).toBe('connection');
  });

  const kcp = { ...vless('bad', 'x.example'), uri: 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@x.example:1?type=kcp' };
  it.each<[string, unknown[], string | null]>([
    ['no servers', [], null],
    // Without the count the user could not tell an empty subscription from one this app cannot dial.
    ['only servers this app cannot dial', [kcp, { ...kcp, id: 'worse' }], 'Some servers use a transport this app cannot dial (2)'],
  ])('says a subscription with %s has none to choose from', async (_, entries, unsupported) => {
    await openScreen(world({ services: [premium], connections: { 1: [nodes] }, subscriptions: { '1/12': entries } }));
    const card = cardNamed('Many nodes');
    await within(card).findByText('This subscription has no servers to choose from.');
    expect(within(card).queryByRole('button', { name: 'Test all' })).toBeNull();
    expect(within(card).queryByTestId('nodes-unsupported')?.textContent ?? null).toBe(unsupported);
  });

  it('lists a subscription\u2019s servers, tests them, and uses one without leaving the screen', async () => {
    setFakeHandler('xray_measure', (args) => {
      if (String(args.configJson).includes('b.example')) throw 'dial tcp: i/o timeout';
      return 87;
    });
    const { selections } = await openScreen(world({ selection: { serviceId: 1, connectionId: 11, tunnelId: 110, nodeId: 'b' } }));
    const card = cardNamed('Many nodes');
    await waitFor(() => expect(within(card).getAllByTestId('node-row')).toHaveLength(2));
    const rowTexts = () => within(card).getAllByTestId('node-row').map((row) => row.textContent);
    expect(rowTexts()).toEqual(['Node aVLESSNot testedUse this route', 'Node bVLESSNot testedSelected']);
    expect(within(card).getByTestId('nodes-unsupported').textContent).toBe('Some servers use a transport this app cannot dial (1)');
    expect(within(within(card).getByTestId('node-list')).getByText('2 servers')).toBeTruthy();

    fireEvent.click(within(card).getByRole('button', { name: 'Test all' }));
    await waitFor(() => expect(rowTexts()).toEqual(['Node aVLESS87 msUse this route', 'Node bVLESStimeoutSelected']));
    expect(within(card).getByText('timeout').className).toContain('text-destructive');

    fireEvent.click(within(card).getByRole('button', { name: 'Use this route' }));
    expect(selections).toContainEqual({ serviceId: 1, connectionId: 12, tunnelId: 110, nodeId: 'a' });
    expect(screen.getByTestId('current-view').textContent).toBe('servers');
  });
});
