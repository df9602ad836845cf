import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProbeResult } from '../../src/probing';
import type { Connection, Service } from '../../src/routes';
import { NodePicker, RelayPicker, ServicePicker } from '../../src/servers';
import { setFakeHandler } from '../../src/shell/browser';
import { failed } from '../api/fake-service';
import { deferred } from '../connection/harness';
import { other, service, subscription, wireGuard } from '../routes/route-records';
import { renderServers, type World } from './render-servers';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

beforeEach(() => localStorage.clear());

const gib = 1024 ** 3;
const frankfurt = { id: 1, country_code: 'DE', country_name: 'Germany', name: 'Frankfurt' };

async function openPicker(Picker: typeof ServicePicker, world: World) {
  const onOpenChange = vi.fn();
  const view = await renderServers(<Picker open onOpenChange={onOpenChange} />, world);
  return { ...view, onOpenChange };
}

const hang = (path: RegExp): World['route'] => (request) => (path.test(request.path) ? 'hang' : undefined);
const pressed = (rows: HTMLElement[]) => rows.map((row) => row.getAttribute('aria-pressed') === 'true');

describe('the service picker', () => {
  const premium: Service = {
    ...service(1), title: 'Premium', type_label: 'Premium 30', location: frankfurt,
    traffic: { unlimited: false, total_bytes: 100 * gib, used_bytes: 95 * gib, remaining_bytes: 5 * gib },
  };
  const basic: Service = {
    ...service(2, 'expired'), title: 'Basic', traffic: { unlimited: true, total_bytes: null, used_bytes: gib, remaining_bytes: null },
  };
  const waiting: Service = { ...service(3, 'provisioning'), title: 'New' };

  it.each<[string, World, string]>([
    ['a spinner while the services load', { route: hang(/^\/services$/) }, 'Loading'],
    ['a note when there is none', { services: [] }, 'You have no active service'],
    ['the same note when the services cannot be fetched', { route: (r) => (r.path === '/services' ? failed(404, 'NOT_FOUND') : undefined) }, 'You have no active service'],
  ])('shows %s', async (_, world, text) => {
    await openPicker(ServicePicker, world);
    const picker = await screen.findByTestId('service-picker');
    await waitFor(() => expect(within(picker).queryByText(text) ?? within(picker).queryByLabelText(text)).toBeTruthy());
    expect(screen.queryByTestId('service-choice')).toBeNull();
  });

  it('shows each service by place, plan, days and traffic, the selected one highlighted', async () => {
    await openPicker(ServicePicker, { services: [premium, basic, waiting], selection: { serviceId: 1 } });
    await waitFor(() => expect(screen.getAllByTestId('service-choice')).toHaveLength(3));
    const [first, second, third] = screen.getAllByTestId('service-choice');
    expect(pressed([first, second, third])).toEqual([true, false, false]);

    expect(first.querySelector('[data-flag="DE"]')).toBeTruthy();
    expect(within(first).getByTestId('service-place').textContent).toBe('Germany');
    expect(within(first).getByText('Frankfurt')).toBeTruthy();
    expect(within(first).getAllByTestId('service-cell').map((c) => c.textContent)).toEqual([
      'PlanPremium 30Premium', 'Days leftUnknown', 'Remaining5 GB95 GB / 100 GB',
    ]);
    const fill = within(first).getByTestId('usage-fill');
    expect([fill.style.width, fill.className.includes('bg-destructive')]).toEqual(['95%', true]);

    // Without a location the title names it; an unlimited plan has no bar.
    expect(within(second).getByTestId('service-place').textContent).toBe('Basic');
    expect(within(second).getByText('Expired')).toBeTruthy();
    expect(within(second).getAllByTestId('service-cell')[2].textContent).toBe('UsedUnlimited');
    expect(within(second).queryByTestId('usage-bar')).toBeNull();
    expect(within(third).getByText('Awaiting provisioning')).toBeTruthy();
    expect(within(third).getAllByTestId('service-cell')[2].textContent).toBe('UsedUnknown');
  });

  it('chooses a service, clears its connection and tunnel, and closes', async () => {
    const { selections, onOpenChange } = await openPicker(ServicePicker, {
      services: [premium, basic], selection: { serviceId: 1, connectionId: 5, tunnelId: 50, nodeId: 'n1' },
    });
    await waitFor(() => expect(screen.getAllByTestId('service-choice')).toHaveLength(2));
    fireEvent.click(screen.getAllByTestId('service-choice')[1]);
    expect(selections).toContainEqual({ serviceId: 2, connectionId: null, tunnelId: null, nodeId: 'n1' });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});

const probeResult = (key: string, scanId: string, fields: Partial<ProbeResult>): ProbeResult => ({
  scanId, key, handshakeMs: 20, dataMs: 40, rttMs: null, loss: 0, status: 'COMPLETE', ...fields,
});

/** A scripted `probe_routes`; `results` gives each key's result. */
function scriptProber(results: Record<string, Partial<ProbeResult>>, hold?: Promise<unknown>) {
  const calls: { keys: string[] }[] = [];
  setFakeHandler('probe_routes', async (args) => {
    const keys = (args.targets as { key: string }[]).map((t) => t.key);
    calls.push({ keys });
    await hold;
    return keys.filter((key) => results[key]).map((key) => probeResult(key, String(args.scanId), results[key]));
  });
  return calls;
}

describe('the relay picker', () => {
  const relays = wireGuard(7, [70, 71]);
  relays.tunnels[0] = { ...relays.tunnels[0], name: 'Direct' };
  relays.tunnels[1] = { ...relays.tunnels[1], name: 'Via Vienna', type: 'relay', description: 'Through Vienna' };
  const withConnections = (connections: Connection[], selection = {}): World => ({
    services: [service(1)], connections: { 1: connections }, selection: { serviceId: 1, ...selection },
  });

  it.each<[string, World, string]>([
    ['a spinner while the connections load', { ...withConnections([]), route: hang(/\/connections$/) }, 'Loading'],
    ['that there are no relays', withConnections([]), 'This service has no relays to choose from.'],
    ['that none of the configs can be used', withConnections([subscription(8), other(9)]), 'This service has no config this app can use.'],
    ['no relays when the connections cannot be fetched', { ...withConnections([relays]), route: (r) => (r.path.endsWith('/connections') ? failed(404, 'SERVICE_NOT_FOUND') : undefined) }, 'This service has no relays to choose from.'],
  ])('shows %s', async (_, world, text) => {
    const calls = scriptProber({});
    await openPicker(RelayPicker, world);
    const picker = await screen.findByTestId('relay-picker');
    await waitFor(() => expect(within(picker).queryByText(text) ?? within(picker).queryByLabelText(text)).toBeTruthy());
    expect(calls).toEqual([]);
  });

  it('measures the service\u2019s tunnels on opening and shows each result in its colour', async () => {
    const scan = deferred();
    const calls = scriptProber({ '7:70': { rttMs: 42.2 }, '7:71': { status: 'HANDSHAKE_TIMEOUT', handshakeMs: null } }, scan.promise);
    await openPicker(RelayPicker, withConnections([relays, subscription(8)], { connectionId: 7, tunnelId: 71 }));
    await waitFor(() => expect(calls).toEqual([{ keys: ['7:70', '7:71'] }]));
    const title = screen.getByRole('heading', { name: /Choose a relay/ });
    expect(within(title).getByRole('status')).toBeTruthy();

    await act(async () => scan.resolve(undefined));
    await waitFor(() => expect(screen.getAllByTestId('relay-result')).toHaveLength(2));
    expect(within(title).queryByRole('status')).toBeNull();
    const rows = screen.getAllByTestId('relay-choice');
    expect(rows.map((row) => row.textContent)).toEqual([
      'DirectDirectwg.example:5182042 msWorking', 'Via ViennaRelayThrough ViennaNo response',
    ]);
    expect(screen.getAllByTestId('relay-result').map((r) => r.className.match(/text-(green-600|destructive)/)?.[1])).toEqual(['green-600', 'destructive']);
    expect(pressed(rows)).toEqual([false, true]);
  });

  it('measures again when the connection list changes while open', async () => {
    const calls = scriptProber({});
    const world = withConnections([relays]);
    const { client } = await openPicker(RelayPicker, world);
    await waitFor(() => expect(calls).toHaveLength(1));
    world.connections = { 1: [relays, wireGuard(12, [120])] };
    await act(() => client.invalidateQueries({ queryKey: ['connections'] }));
    await waitFor(() => expect(calls).toEqual([{ keys: ['7:70', '7:71'] }, { keys: ['7:70', '7:71', '12:120'] }]));
  });

  it('chooses a connection and tunnel and closes', async () => {
    scriptProber({});
    const { selections, onOpenChange } = await openPicker(RelayPicker, withConnections([relays, wireGuard(12, [120])], { connectionId: 7, tunnelId: 70 }));
    await waitFor(() => expect(screen.getAllByTestId('relay-choice')).toHaveLength(3));
    fireEvent.click(screen.getAllByTestId('relay-choice')[2]);
    expect(selections).toContainEqual({ serviceId: 1, connectionId: 12, tunnelId: 120, nodeId: null });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});

describe('the node picker', () => {
  const entry = (id: string, host: string) => ({
    id, name: `Node ${id}`, protocol: 'vless', uri: `vless://b831381d-6324-4d53-ad4f-8cda48b30811@${host}:443`,
  });
  const unusable = { ...entry('bad', 'bad.example'), uri: 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@bad.example:443?type=kcp' };
  const world = (entries: unknown[], route?: World['route']): World => ({
    services: [service(1)],
    connections: { 1: [subscription(4)] },
    subscriptions: { '1/4': entries },
    selection: { serviceId: 1, connectionId: 4, nodeId: 'b' },
    route,
  });

  /** Each host's measurement: milliseconds, a rejection text, or 'hold'. */
  function scriptMeasure(replies: Record<string, number | string>) {
    const held = deferred<number>();
    setFakeHandler('xray_measure', (args) => {
      const host = Object.keys(replies).find((h) => String(args.configJson).includes(h));
      const reply = host === undefined ? 'unknown node' : replies[host];
      if (reply === 'hold') return held.promise;
      if (typeof reply === 'string') throw reply;
      return reply;
    });
    return held;
  }

  it.each<[string, World, string]>([
    ['a spinner while the servers load', world([], hang(/\/subscription$/)), 'Loading'],
    ['that there are none', world([]), 'This subscription has no servers to choose from.'],
    ['none when the subscription cannot be fetched', world([entry('a', 'a.example')], (r) => (r.path.endsWith('/subscription') ? failed(404, 'CONNECTION_NOT_FOUND') : undefined)), 'This subscription has no servers to choose from.'],
  ])('shows %s', async (_, options, text) => {
    await openPicker(NodePicker, options);
    const picker = await screen.findByTestId('node-picker');
    await waitFor(() => expect(within(picker).queryByText(text) ?? within(picker).queryByLabelText(text)).toBeTruthy());
  });

  it('measures every server on opening and colours the latency', async () => {
    const held = scriptMeasure({ 'a.example': 120, 'b.example': 450, 'c.example': 1000, 'd.example': 'dial tcp 1.2.3.4:443: connection refused', 'e.example': 'hold' });
    await openPicker(NodePicker, world([entry('a', 'a.example'), entry('b', 'b.example'), entry('c', 'c.example'), entry('d', 'd.example'), entry('e', 'e.example'), unusable]));
    const title = await screen.findByRole('heading', { name: /Choose a server/ });
    await waitFor(() => expect(screen.getAllByTestId('node-choice').map((r) => r.textContent)).toEqual([
      'Node aVLESS120 ms', 'Node bVLESS450 ms', 'Node cVLESS1,000 ms', 'Node dVLESSrefused', 'Node eVLESSTesting…',
    ]));
    const colours = screen.getAllByTestId('node-choice').map((row) => row.lastElementChild?.className.match(/text-(green-600|amber-600|destructive|muted-foreground)/)?.[1]);
    expect(colours).toEqual(['green-600', 'amber-600', 'destructive', 'destructive', 'muted-foreground']);
    expect(within(title).getByRole('status')).toBeTruthy();
    expect(screen.getByTestId('nodes-unsupported').textContent).toBe('Some servers use a transport this app cannot dial (1)');
    expect(pressed(screen.getAllByTestId('node-choice'))).toEqual([false, true, false, false, false]);

    await act(async () => held.resolve(80));
    await waitFor(() => expect(within(title).queryByRole('status')).toBeNull());
  });

  it('takes no further server once closed mid-scan', async () => {
    const held = deferred<number>();
    const asked: string[] = [];
    setFakeHandler('xray_measure', (args) => {
      asked.push(/"(\w)\.example"/.exec(String(args.configJson))?.[1] ?? '?');
      return held.promise;
    });
    const { rerender, onOpenChange } = await openPicker(NodePicker, world(['a', 'b', 'c', 'd', 'e'].map((h) => entry(h, `${h}.example`))));
    await waitFor(() => expect(asked).toEqual(['a', 'b', 'c']));
    rerender(<NodePicker open={false} onOpenChange={onOpenChange} />);
    await act(async () => held.resolve(80));
    // The three under way end; a worker that went on would ask for the next node at once.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(asked).toEqual(['a', 'b', 'c']);
  });

  it('chooses a server and closes', async () => {
    scriptMeasure({});
    const { selections, onOpenChange } = await openPicker(NodePicker, world([entry('a', 'a.example'), entry('b', 'b.example')]));
    await waitFor(() => expect(screen.getAllByTestId('node-choice')).toHaveLength(2));
    fireEvent.click(screen.getAllByTestId('node-choice')[0]);
    expect(selections).toContainEqual({ serviceId: 1, connectionId: 4, tunnelId: null, nodeId: 'a' });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
