import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  advance, connected, deferred, handshake, inTurn, nodeRequest, settle, startFakeEngines, wireGuardNode, xrayNode,
  type FakeEngines,
} from './harness';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

let engines: FakeEngines;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
  localStorage.clear();
  engines = startFakeEngines();
});
afterEach(() => vi.useRealTimers());

const status = (connected: boolean, active: boolean) => ({ connected, active, address: '10.8.0.2' });
const xray = (present: boolean, running: boolean) => ({ present, running });
const traffic = (uplink: number, downlink: number) => ({ uplink, downlink });
const ticks = (n: number) => advance(2000 * (n - 1));

describe('dropping a dead connection', () => {
  // After connecting, tick 1 runs at once and one more every 2 s.
  it.each([
    { name: 'WireGuard present but not active for two ticks, then active', engine: 'wireguard',
      liveness: [status(true, false), status(true, false), status(true, true), status(true, false), status(true, false)], ticks: 5, dropped: false },
    { name: 'WireGuard present but not active for three ticks', engine: 'wireguard',
      liveness: [status(true, true), status(true, false), status(true, false), status(true, false)], ticks: 4, dropped: true },
    { name: 'WireGuard reporting nothing present', engine: 'wireguard',
      liveness: [status(false, false)], ticks: 6, dropped: false },
    { name: 'WireGuard liveness failing', engine: 'wireguard',
      liveness: [new Error('sdk busy')], ticks: 6, dropped: false },
    { name: 'WireGuard not active twice, then nothing present, then not active twice', engine: 'wireguard',
      liveness: [status(true, false), status(true, false), status(false, false), status(true, false), status(true, false)], ticks: 5, dropped: false },
    { name: 'WireGuard statistics failing while present but not active for three ticks', engine: 'wireguard',
      stats: [handshake, new Error('sdk busy')], liveness: [status(true, false)], ticks: 3, dropped: true },
    { name: 'an Xray core whose statistics fail, found not running', engine: 'subscription',
      stats: [traffic(10, 20), new Error('no xray session')], liveness: [xray(true, true), xray(true, false)], ticks: 2, dropped: true },
    { name: 'an Xray core found not running once', engine: 'subscription',
      liveness: [xray(true, true), xray(true, false)], ticks: 2, dropped: true },
    { name: 'an Xray core reporting nothing present', engine: 'subscription',
      liveness: [xray(false, false)], ticks: 6, dropped: false },
    { name: 'Xray uplink growing with downlink flat for three ticks', engine: 'subscription',
      stats: [traffic(10, 20), traffic(10, 20), traffic(20, 20), traffic(30, 20), traffic(40, 20)], ticks: 4, dropped: true },
    { name: 'Xray stalls for two ticks, then downlink grows', engine: 'subscription',
      stats: [traffic(10, 20), traffic(10, 20), traffic(20, 20), traffic(30, 20), traffic(40, 30), traffic(50, 30), traffic(60, 30)], ticks: 6, dropped: false },
    { name: 'Xray with both counters flat', engine: 'subscription',
      stats: [traffic(10, 20)], ticks: 6, dropped: false },
  ])('$name: dropped $dropped', async ({ engine, liveness, stats, ticks: count, dropped }) => {
    const wireguard = engine === 'wireguard';
    const { result } = await connected(engines, nodeRequest(wireguard ? wireGuardNode : xrayNode), {
      [wireguard ? 'connection_status' : 'xray_status']: liveness ? inTurn(...liveness) : () => xray(true, true),
      // The first statistics reply answers the handshake wait.
      ...(stats ? { [wireguard ? 'tunnel_stats' : 'xray_stats']: inTurn(...stats) } : {}),
    });

    await ticks(count - 1);
    expect(result.current.status).toBe('connected');
    await advance(2000);
    if (!dropped) {
      expect(result.current).toMatchObject({ status: 'connected', error: null });
      expect(engines.count('disconnect')).toBe(0);
      return;
    }
    expect(result.current).toMatchObject({ status: 'idle', error: 'home.tunnelDropped', route: null });
    expect(engines.count('disconnect')).toBe(1);
    expect(localStorage.getItem('activeRoute')).toBeNull();
    const mark = engines.calls.length;
    await advance(10_000);
    expect(engines.since(mark)).toEqual([]);
  });
});

describe('traffic rates and history', () => {
  const sample = (rxBytes: unknown, txBytes: unknown) => ({ ...handshake, rxBytes, txBytes });

  it('computes rates between samples, skips unreadable counters and never goes below zero', async () => {
    const { result } = await connected(engines, nodeRequest(wireGuardNode), {
      tunnel_stats: inTurn(handshake, sample(1000, 500), sample(5000, 1500), sample('n/a', 1600), sample(3000, '2300')),
    });
    const t0 = Date.now();
    // The first sample of the connection: zero rates and one zero sample.
    expect(result.current.trafficRate).toEqual({ download: 0, upload: 0 });
    expect(result.current.trafficHistory).toEqual([{ timestamp: t0, download: 0, upload: 0 }]);

    await advance(2000);
    expect(result.current.trafficRate).toEqual({ download: 2000, upload: 500 });

    await advance(2000);
    expect(result.current.stats).toMatchObject({ rxBytes: 'n/a' });
    expect(result.current.trafficRate).toEqual({ download: 2000, upload: 500 });
    expect(result.current.trafficHistory).toHaveLength(2);

    // Against the last readable pair, four seconds back.
    await advance(2000);
    expect(result.current.trafficRate).toEqual({ download: 0, upload: 200 });
    expect(result.current.trafficHistory).toEqual([
      { timestamp: t0, download: 0, upload: 0 },
      { timestamp: t0 + 2000, download: 2000, upload: 500 },
      { timestamp: t0 + 6000, download: 0, upload: 200 },
    ]);
  });

  it('keeps the last 30 samples, oldest first', async () => {
    let rx = 0;
    const { result } = await connected(engines, nodeRequest(wireGuardNode), { tunnel_stats: () => sample((rx += 2000), 0) });
    await ticks(41);
    const history = result.current.trafficHistory;
    expect(history).toHaveLength(30);
    expect(history.at(-1)!.timestamp - history[0].timestamp).toBe(29 * 2000);
    expect(history.every((s) => s.download === 1000)).toBe(true);
  });
});

describe('monitor ticks', () => {
  it('never overlap: a slow tick makes the next ones wait', async () => {
    const slow = deferred();
    await connected(engines, nodeRequest(wireGuardNode), {
      connection_status: inTurn(status(true, true), slow.promise, status(true, true)),
    });
    await advance(2000);
    const statsBefore = engines.count('tunnel_stats');
    await advance(7000);
    expect(engines.count('tunnel_stats')).toBe(statsBefore);
    slow.resolve(status(true, true));
    await advance(2000);
    expect(engines.count('tunnel_stats')).toBe(statsBefore + 1);
  });

  it('drop a stale tick without touching the state', async () => {
    const late = deferred();
    const { result } = await connected(engines, nodeRequest(wireGuardNode));
    engines.script('tunnel_stats', () => late.promise);
    engines.script('connection_status', () => status(true, false));
    await advance(2000);
    await act(() => result.current.disconnect());
    late.resolve({ ...handshake, rxBytes: 99_999 });
    await settle();
    expect(result.current).toMatchObject({ status: 'idle', stats: null, trafficHistory: [] });
    expect(engines.count('disconnect')).toBe(1);
  });
});
