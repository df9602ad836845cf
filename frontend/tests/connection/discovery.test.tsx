import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useConnection, useSdk } from '../../src/connection';
import {
  advance, deferred, nodeRequest, renderConnection, settle, startFakeEngines, wireGuardNode, type EngineCommand,
  type FakeEngines,
} from './harness';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

let engines: FakeEngines;
const start = new Date('2026-03-01T10:00:00Z').getTime();

beforeEach(() => {
  vi.useFakeTimers({ now: start });
  localStorage.clear();
  engines = startFakeEngines();
});
afterEach(() => vi.useRealTimers());

const wireGuardRoute = {
  kind: 'wireguard', serviceId: 5, serviceTitle: 'S', connectionId: 7, connectionName: 'C', locationId: 1,
  locationName: 'Frankfurt', countryCode: 'DE', tunnelId: 70, tunnelName: 'T',
};
const subscriptionRoute = {
  kind: 'subscription', serviceId: 6, serviceTitle: 'S', connectionId: 8, connectionName: 'C', nodeId: 'x1', nodeName: 'N',
};
const tunnelUp = () => ({ connected: true, active: true, address: '10.8.0.2' });
const coreUp = () => ({ running: true, present: true });
const fails = () => {
  throw 'not available';
};

interface Discovery {
  name: string;
  tunnel?: () => unknown;
  core?: () => unknown;
  stored: unknown;
  expected: object;
  /** The statistics command of the monitor, when a connection is found. */
  watched?: EngineCommand;
}

describe('finding a running connection at start', () => {
  it.each([
    { name: 'a WireGuard tunnel with its stored route', tunnel: tunnelUp, stored: { route: wireGuardRoute, since: 1234 },
      expected: { status: 'connected', address: '10.8.0.2', route: wireGuardRoute, connectedSince: 1234 }, watched: 'tunnel_stats' },
    { name: 'a WireGuard tunnel without a stored route', tunnel: tunnelUp, stored: null,
      expected: { status: 'connected', address: '10.8.0.2', route: null, connectedSince: start }, watched: 'tunnel_stats' },
    { name: 'an Xray core, the stored WireGuard route not its own', core: coreUp, stored: { route: wireGuardRoute, since: 99 },
      expected: { status: 'connected', address: '10.90.0.1', route: null, connectedSince: 99 }, watched: 'xray_stats' },
    { name: 'an Xray core with its stored route, the tunnel status failing', tunnel: fails, core: coreUp,
      stored: { route: subscriptionRoute, since: 5 },
      expected: { status: 'connected', address: '10.90.0.1', route: subscriptionRoute, connectedSince: 5 }, watched: 'xray_stats' },
    { name: 'a tunnel present but not connected', tunnel: () => ({ connected: false, active: true, address: null }),
      stored: { route: wireGuardRoute, since: 1 }, expected: { status: 'idle', route: null } },
    { name: 'nothing, both status commands failing', tunnel: fails, core: fails,
      stored: { route: wireGuardRoute, since: 1 }, expected: { status: 'idle', route: null } },
  ] as Discovery[])('$name', async ({ tunnel, core, stored, expected, watched }) => {
    if (tunnel) engines.script('connection_status', tunnel);
    if (core) engines.script('xray_status', core);
    if (stored) localStorage.setItem('activeRoute', JSON.stringify(stored));
    const { result } = renderConnection();
    await settle();
    expect(result.current).toMatchObject(expected);
    if (!watched) {
      expect(localStorage.getItem('activeRoute')).toBeNull();
      return;
    }
    // Watched: one tick at once, then one every 2 s.
    expect(engines.count(watched)).toBe(1);
    await advance(4000);
    expect(engines.count(watched)).toBe(3);
  });

  it('stops watching when the provider goes away', async () => {
    engines.script('connection_status', tunnelUp);
    const { unmount } = renderConnection();
    await settle();
    unmount();
    const mark = engines.calls.length;
    await advance(10_000);
    expect(engines.since(mark)).toEqual([]);
  });

  it('stays idle when the user disconnects while it asks', async () => {
    const late = deferred();
    engines.script('connection_status', () => late.promise);
    const { result } = renderConnection();
    await act(() => result.current.disconnect());
    late.resolve({ connected: true, active: true, address: '10.1.1.1' });
    await settle();
    expect(result.current).toMatchObject({ status: 'idle', address: null });
    const mark = engines.calls.length;
    await advance(10_000);
    expect(engines.since(mark)).toEqual([]);
  });

  it('never overwrites an attempt the user has begun meanwhile', async () => {
    const late = deferred();
    engines.script('connection_status', () => late.promise);
    localStorage.setItem('activeRoute', JSON.stringify({ route: wireGuardRoute, since: 1 }));
    const { result } = renderConnection();
    act(() => void result.current.connect(nodeRequest(wireGuardNode)));
    late.resolve({ connected: true, active: true, address: '10.1.1.1' });
    await settle();
    expect(result.current).toMatchObject({ status: 'connected', address: '10.8.0.2', route: { nodeId: 'w1' } });
    expect(JSON.parse(localStorage.getItem('activeRoute')!).route).toMatchObject({ nodeId: 'w1' });
  });
});

describe('the hooks outside their providers', () => {
  it.each([
    ['useConnection', useConnection, 'useConnection must be used within ConnectionProvider'],
    ['useSdk', useSdk, 'useSdk must be used within SdkProvider'],
  ])('%s throws', (_, hook, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => hook())).toThrow(message);
  });
});
