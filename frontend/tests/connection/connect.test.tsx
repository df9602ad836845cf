import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, getConnectionConfig } from '../../src/api';
import type { ConnectRequest } from '../../src/connection';
import { reportAppError, trackEvent } from '../../src/telemetry';
import {
  advance, deferred, handshake, noHandshake, nodeRequest, renderConnection, settle, startFakeEngines,
  wireGuardNode, wireGuardRequest, xrayNode, type FakeEngines,
} from './harness';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));
vi.mock('../../src/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../src/api')>()),
  getConnectionConfig: vi.fn(),
}));

const fetchConfig = vi.mocked(getConnectionConfig);
const configText = '[Interface]\nPrivateKey = route\n';
let engines: FakeEngines;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
  localStorage.clear();
  vi.mocked(reportAppError).mockClear();
  vi.mocked(trackEvent).mockClear();
  fetchConfig.mockReset().mockResolvedValue({ config: configText });
  engines = startFakeEngines();
});
afterEach(() => vi.useRealTimers());

const events = () => vi.mocked(trackEvent).mock.calls;

/** Renders the controller, lets discovery find nothing, and starts `request` (its outcome is kept). */
async function startConnect(request: ConnectRequest, settings = {}) {
  const view = renderConnection(settings);
  await settle();
  let outcome: Promise<unknown> = Promise.resolve();
  act(() => {
    outcome = view.result.current.connect(request).then(() => 'done', (failure: unknown) => ({ failure }));
  });
  return { ...view, outcome };
}

const junkSettings = { junkEnabled: true, junkJc: 4, junkJmin: null, junkJmax: 70, junkJd: null };
const split = { mode: 'allow', apps: ['C:\\a.exe'], excludedIps: ['10.0.0.0/8'] };

describe('bringing a route up', () => {
  it.each([
    {
      name: 'a WireGuard route',
      request: wireGuardRequest,
      command: 'connect',
      args: { configText, split, junk: { enabled: true, jc: 4, jmax: 70 }, mode: 'adapter', killSwitch: true },
      address: '10.8.0.2',
      engine: 'wireguard',
      route: { kind: 'wireguard', serviceId: 5, serviceTitle: 'Service 5', connectionId: 7, connectionName: 'WireGuard 7',
        locationId: 1, locationName: 'Frankfurt', countryCode: 'DE', tunnelId: 70, tunnelName: 'Tunnel 70' },
    },
    {
      name: 'a WireGuard node of a subscription, junk packets off',
      request: nodeRequest(wireGuardNode),
      command: 'connect',
      args: { configText: wireGuardNode.configText, split, junk: { enabled: false }, mode: 'adapter', killSwitch: true },
      address: '10.8.0.2',
      engine: 'wireguard',
      route: { kind: 'subscription', serviceId: 6, serviceTitle: 'Service 6', connectionId: 8,
        connectionName: 'Subscription 8', nodeId: 'w1', nodeName: 'Node w1' },
    },
    {
      name: 'an Xray node capturing traffic itself',
      request: nodeRequest(xrayNode),
      command: 'xray_start',
      args: { configJson: JSON.stringify(xrayNode.config), proxyAddress: null },
      address: '10.90.0.1',
      engine: 'subscription',
      route: { kind: 'subscription', nodeId: 'x1', nodeName: 'Amsterdam 1' },
    },
    {
      name: 'an Xray node in proxy mode',
      request: nodeRequest(xrayNode),
      settings: { xrayMode: 'proxy' },
      command: 'xray_start',
      args: { configJson: JSON.stringify(xrayNode.config), proxyAddress: '127.0.0.1:10809' },
      address: '127.0.0.1:10809',
      engine: 'subscription',
      route: { kind: 'subscription', nodeId: 'x1' },
    },
  ] as const)('connects $name', async ({ request, command, args, address, engine, route, ...rest }) => {
    const settings = { ...junkSettings, split, tunnelMode: 'adapter', killSwitch: true, mtu: 1280, ...('settings' in rest ? rest.settings : {}) };
    // Traffic comes back only on the third poll.
    let polls = 0;
    engines.script(engine === 'wireguard' ? 'tunnel_stats' : 'xray_stats', () => {
      polls += 1;
      if (engine === 'wireguard') return polls < 3 ? noHandshake : handshake;
      return { uplink: 50, downlink: polls < 3 ? 0 : 9 };
    });
    const { result, outcome } = await startConnect(request, settings);
    expect(result.current.status).toBe('connecting');
    expect(result.current.route).toMatchObject(route);

    await advance(1000);
    await expect(outcome).resolves.toBe('done');
    expect(engines.argsOf(command)).toEqual([args]);
    expect(polls).toBeGreaterThanOrEqual(3);
    expect(result.current).toMatchObject({ status: 'connected', address, error: null, connectedSince: Date.parse('2026-03-01T10:00:01Z') });
    expect(JSON.parse(localStorage.getItem('activeRoute')!)).toEqual({ route: result.current.route, since: result.current.connectedSince });
    expect(events()).toEqual([
      ['vpn_connect_attempt', { engine }],
      ['vpn_connected', { engine }],
    ]);
    if (request.kind === 'wireguard') {
      expect(fetchConfig).toHaveBeenCalledWith(5, 7, { location: 1, tunnel: 70, mtu: 1280 });
    } else {
      expect(fetchConfig).not.toHaveBeenCalled();
    }
  });
});

describe('an attempt that fails', () => {
  it.each([
    { engine: 'wireguard', request: wireGuardRequest, stats: 'tunnel_stats', never: () => noHandshake },
    { engine: 'subscription', request: nodeRequest(xrayNode), stats: 'xray_stats', never: () => ({ uplink: 9, downlink: 0 }) },
  ] as const)('takes the $engine engine down when no traffic comes back within 15 s', async ({ engine, request, stats, never }) => {
    let polls = 0;
    engines.script(stats, () => {
      polls += 1;
      if (polls === 2) throw 'statistics unavailable';
      return never();
    });
    const { result, outcome } = await startConnect(request);
    await advance(14_000);
    expect(result.current.status).toBe('connecting');
    expect(engines.count('disconnect')).toBe(0);

    await advance(1000);
    const { failure } = (await outcome) as { failure: Error };
    expect(failure.name).toBe('HandshakeFailure');
    expect(polls).toBe(30);
    expect(engines.count('disconnect')).toBe(1);
    expect(result.current).toMatchObject({ status: 'idle', error: 'home.handshakeFailed', route: null, address: null });
    expect(reportAppError).toHaveBeenCalledWith(failure, { source: 'vpn', operation: 'connect', engine });
    expect(events().at(-1)).toEqual(['vpn_connect_failed', { engine }]);
    expect(localStorage.getItem('activeRoute')).toBeNull();
  });

  it.each([
    { name: 'the configuration fetch fails', prepare: () => fetchConfig.mockRejectedValue(new ApiError({ code: 'NETWORK_ERROR', status: 0, message: 'x' })), error: 'error.network' },
    { name: 'the service answers without a configuration text', prepare: () => fetchConfig.mockResolvedValue({}), error: 'error.unknown' },
    { name: 'connect is rejected', prepare: () => engines.script('connect', () => { throw 'SDK not loaded: wgbooster.dll'; }), error: 'error.unknown' },
  ])('shows a key, never the text, when $name', async ({ prepare, error }) => {
    prepare();
    const { result, outcome } = await startConnect(wireGuardRequest);
    await settle();
    expect(await outcome).toHaveProperty('failure');
    expect(result.current).toMatchObject({ status: 'idle', error });
    expect(reportAppError).toHaveBeenCalledTimes(1);
    expect(engines.count('disconnect')).toBe(0);
    expect(events().map(([name]) => name)).toEqual(['vpn_connect_attempt', 'vpn_connect_failed']);
  });

  it('clears the previous error when the next attempt starts', async () => {
    engines.script('connect', () => { throw 'no'; });
    const { result, outcome } = await startConnect(wireGuardRequest);
    await settle();
    await outcome;
    expect(result.current.error).toBe('error.unknown');
    engines.script('connect', () => '10.8.0.2');
    act(() => void result.current.connect(wireGuardRequest));
    expect(result.current).toMatchObject({ status: 'connecting', error: null });
  });
});

describe('disconnecting during an attempt', () => {
  // Each phase is held open by a reply the test releases after pressing disconnect.
  it.each([
    {
      phase: 'the configuration fetch',
      request: wireGuardRequest,
      hold: () => { const d = deferred(); fetchConfig.mockReturnValue(d.promise as never); return () => d.resolve({ config: configText }); },
      sentAfter: [] as string[],
    },
    {
      phase: 'connect',
      request: wireGuardRequest,
      hold: () => { const d = deferred(); engines.script('connect', () => d.promise); return () => d.resolve('10.8.0.2'); },
      // the tunnel it brought up is taken down again
      sentAfter: ['disconnect'],
    },
    {
      phase: 'xray_start',
      request: nodeRequest(xrayNode),
      hold: () => { const d = deferred(); engines.script('xray_start', () => d.promise); return () => d.resolve(null); },
      sentAfter: ['disconnect'],
    },
    {
      phase: 'connect of a subscription\'s WireGuard node',
      request: nodeRequest(wireGuardNode),
      hold: () => { const d = deferred(); engines.script('connect', () => d.promise); return () => d.resolve('10.8.0.2'); },
      sentAfter: ['disconnect'],
    },
    {
      phase: 'a rejected connect',
      request: wireGuardRequest,
      hold: () => { const d = deferred(); engines.script('connect', () => d.promise); return () => d.reject('failed'); },
      sentAfter: [],
    },
    {
      phase: 'the handshake wait',
      request: wireGuardRequest,
      hold: () => { engines.script('tunnel_stats', () => noHandshake); return () => {}; },
      sentAfter: [],
    },
    {
      phase: 'the wait for an Xray core\'s first traffic',
      request: nodeRequest(xrayNode),
      hold: () => { engines.script('xray_stats', () => ({ uplink: 5, downlink: 0 })); return () => {}; },
      sentAfter: [],
    },
  ])('stops quietly when pressed during $phase', async ({ request, hold, sentAfter }) => {
    const release = hold();
    const { result, outcome } = await startConnect(request);
    await advance(700);
    expect(result.current.status).toBe('connecting');

    let down: Promise<void> = Promise.resolve();
    act(() => {
      down = result.current.disconnect();
    });
    expect(result.current.status).toBe('disconnecting');
    await settle();
    await down;
    expect(result.current).toMatchObject({ status: 'idle', error: null, route: null });

    const mark = engines.calls.length;
    release();
    await advance(20_000);
    await expect(outcome).resolves.toBe('done');
    expect(engines.since(mark)).toEqual(sentAfter);
    expect(result.current).toMatchObject({ status: 'idle', error: null, route: null });
    expect(reportAppError).not.toHaveBeenCalled();
    expect(events().map(([name]) => name)).toEqual(['vpn_connect_attempt', 'vpn_disconnect']);
    expect(localStorage.getItem('activeRoute')).toBeNull();
  });

  it('shows no failure when pressed while a handshake that never came is being taken down', async () => {
    engines.script('tunnel_stats', () => noHandshake);
    const takingDown = deferred();
    engines.script('disconnect', () => {
      engines.script('disconnect', () => null);
      return takingDown.promise;
    });
    const { result, outcome } = await startConnect(wireGuardRequest);
    await advance(15_000);
    expect(engines.count('disconnect')).toBe(1);
    expect(result.current.status).toBe('connecting');

    await act(() => result.current.disconnect());
    takingDown.resolve(null);
    await settle();
    await expect(outcome).resolves.toBe('done');
    expect(result.current).toMatchObject({ status: 'idle', error: null });
    expect(reportAppError).not.toHaveBeenCalled();
    expect(events().map(([name]) => name)).toEqual(['vpn_connect_attempt', 'vpn_disconnect']);
  });

  it('takes down the engine of an overtaken attempt when the newer attempt fails before its own bring-up', async () => {
    const first = deferred();
    engines.script('connect', () => first.promise);
    const second = deferred();
    const { result, outcome } = await startConnect(wireGuardRequest);
    await settle();
    fetchConfig.mockReturnValue(second.promise as never);
    let secondOutcome: Promise<unknown> = Promise.resolve();
    act(() => {
      secondOutcome = result.current.connect(wireGuardRequest).catch((failure: unknown) => ({ failure }));
    });
    first.resolve('10.8.0.2');
    await settle();
    await expect(outcome).resolves.toBe('done');
    expect(engines.count('disconnect')).toBe(0);

    second.reject(new ApiError({ code: 'NETWORK_ERROR', status: 0, message: 'x' }));
    await settle();
    expect(await secondOutcome).toHaveProperty('failure');
    expect(engines.count('disconnect')).toBe(1);
    expect(result.current).toMatchObject({ status: 'idle', error: 'error.network' });
  });

  it('lets a newer attempt replace an overtaken one without any trace of the older', async () => {
    const first = deferred();
    engines.script('connect', () => first.promise);
    const { result, outcome } = await startConnect(wireGuardRequest);
    await settle();
    engines.script('connect', () => '10.8.0.9');
    act(() => void result.current.connect(nodeRequest(wireGuardNode)));
    await advance(500);
    expect(result.current).toMatchObject({ status: 'connected', address: '10.8.0.9' });
    first.resolve('10.8.0.2');
    await advance(500);
    await expect(outcome).resolves.toBe('done');
    expect(result.current).toMatchObject({ status: 'connected', address: '10.8.0.9', route: { nodeId: 'w1' } });
    expect(engines.count('disconnect')).toBe(0);
  });
});

describe('disconnecting a live connection', () => {
  it('stops the monitor and forgets the route even when disconnect fails', async () => {
    const { result } = await startConnect(wireGuardRequest);
    await advance(100);
    expect(result.current.status).toBe('connected');
    engines.script('disconnect', () => { throw 'no tunnel'; });
    await act(() => result.current.disconnect());
    expect(result.current).toMatchObject({
      status: 'idle', route: null, connectedSince: null, address: null, stats: null,
      trafficRate: { download: 0, upload: 0 }, trafficHistory: [], error: null,
    });
    expect(localStorage.getItem('activeRoute')).toBeNull();
    const mark = engines.calls.length;
    await advance(10_000);
    expect(engines.since(mark)).toEqual([]);
  });
});
