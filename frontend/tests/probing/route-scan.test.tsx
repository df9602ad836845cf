import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearSession } from '../../src/api';
import { emitFakeEvent } from '../../src/shell/browser';
import { deferred, settle } from '../connection/harness';
import { renderPing, result, startProber, startRouteService, startScan, target } from './probe-harness';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('a route scan', () => {
  it('fetches every configuration, probes them under one new scan id and keeps the results', async () => {
    const { configRequests } = await startRouteService();
    const reply = deferred<unknown>();
    const prober = startProber(() => reply.promise);
    const view = renderPing({ mtu: 1280, junkEnabled: true, junkJc: 4, junkJmin: null, junkJmax: 70, junkJd: null });
    await settle();

    const outcome = startScan(view.result.current.scan, [target(12, 7), target(12, 8)]);
    expect(view.result.current.scanning).toBe(true);
    await settle();

    expect(configRequests().map((r) => [r.path, r.query.toString()])).toEqual([
      ['/services/5/connections/12/config', 'location=3&tunnel=7&mtu=1280'],
      ['/services/5/connections/12/config', 'location=3&tunnel=8&mtu=1280'],
    ]);
    expect(prober.calls).toEqual([{
      targets: [{ key: '12:7', configText: '[Interface] # 12:7' }, { key: '12:8', configText: '[Interface] # 12:8' }],
      junk: { enabled: true, jc: 4, jmax: 70 },
      scanId: expect.stringMatching(uuidV4),
    }]);

    // Each route shows as soon as the back end reports it; the reply has the last word.
    const scanId = prober.scanIdOf(0);
    act(() => emitFakeEvent('probe-result', result('12:7', scanId, { status: 'DATA_PLANE_PENDING', rttMs: 40.4 })));
    expect(view.result.current.results['12:7']).toMatchObject({ status: 'DATA_PLANE_PENDING' });
    expect(view.result.current.scanning).toBe(true);

    const final = [result('12:8', scanId, { status: 'HANDSHAKE_TIMEOUT' }), result('12:7', scanId)];
    reply.resolve(final);
    await settle();
    expect(view.result.current.results).toEqual({ '12:7': final[1], '12:8': final[0] });
    expect(view.result.current.scanning).toBe(false);
    await expect(outcome).resolves.toBe('done');
  });

  it('forgets the results when the account ends, and drops what its running scan still brings', async () => {
    await startRouteService();
    const reply = deferred<unknown>();
    const prober = startProber((args) => (args.targets as { key: string }[]).map(({ key }) => result(key, String(args.scanId))));
    const view = renderPing();
    await settle();
    void startScan(view.result.current.scan, [target(12, 7)]);
    await settle();
    expect(view.result.current.results['12:7']).toBeDefined();

    prober.script(() => reply.promise);
    void startScan(view.result.current.scan, [target(12, 8)]);
    await settle();
    await act(() => clearSession());
    expect(view.result.current).toMatchObject({ results: {}, scanning: false });
    act(() => emitFakeEvent('probe-result', result('12:8', prober.scanIdOf(1))));
    reply.resolve([result('12:8', prober.scanIdOf(1))]);
    await settle();
    expect(view.result.current).toMatchObject({ results: {}, scanning: false });
  });

  it('gives every scan its own id', async () => {
    await startRouteService();
    const prober = startProber(() => []);
    const view = renderPing();
    await settle();
    for (let scan = 0; scan < 2; scan += 1) {
      void startScan(view.result.current.scan, [target(1, 1)]);
      await settle();
    }
    expect(prober.scanIdOf(0)).not.toBe(prober.scanIdOf(1));
  });

  it('measures only the routes whose configuration came, keeping the others\u2019 earlier results', async () => {
    await startRouteService();
    const prober = startProber((args) => (args.targets as { key: string }[]).map(({ key }) => result(key, String(args.scanId))));
    const view = renderPing();
    await settle();
    void startScan(view.result.current.scan, [target(1, 10), target(1, 11)]);
    await settle();
    const earlier = view.result.current.results['1:11'];

    await startRouteService({ broken: ['11'] });
    void startScan(view.result.current.scan, [target(1, 10), target(1, 11)]);
    await settle();
    expect((prober.calls[1].targets as { key: string }[]).map((t) => t.key)).toEqual(['1:10']);
    expect(view.result.current.results['1:10']?.scanId).toBe(prober.scanIdOf(1));
    expect(view.result.current.results['1:11']).toBe(earlier);
  });

  it('ends without probing when no configuration could be fetched', async () => {
    await startRouteService({ broken: ['7', '8'] });
    const prober = startProber();
    const view = renderPing();
    await settle();
    const outcome = startScan(view.result.current.scan, [target(12, 7), target(12, 8)]);
    await settle();
    expect(prober.calls).toEqual([]);
    expect(view.result.current.scanning).toBe(false);
    await expect(outcome).resolves.toBe('done');
  });

  it('rejects the scan and ends it when the back end refuses the probe', async () => {
    await startRouteService();
    startProber(() => {
      throw 'invalid args `targets` for command `probe_routes`: expected struct ProbeTarget';
    });
    const view = renderPing();
    await settle();
    const outcome = startScan(view.result.current.scan, [target(12, 7)]);
    await settle();
    expect(view.result.current.scanning).toBe(false);
    await expect(outcome).resolves.toEqual({
      failure: 'invalid args `targets` for command `probe_routes`: expected struct ProbeTarget',
    });
  });
});

describe('an empty scan', () => {
  it.each([
    { name: 'while idle', running: false },
    { name: 'while another scan runs', running: true },
  ])('changes nothing $name', async ({ running }) => {
    await startRouteService();
    const prober = startProber(() => new Promise(() => {}));
    const view = renderPing();
    await settle();
    if (running) void startScan(view.result.current.scan, [target(12, 7)]);
    await settle();

    await expect(startScan(view.result.current.scan, [])).resolves.toBe('done');
    await settle();
    expect(prober.calls).toHaveLength(running ? 1 : 0);
    expect(view.result.current.scanning).toBe(running);
    // The running scan is still the current one.
    if (running) {
      act(() => emitFakeEvent('probe-result', result('12:7', prober.scanIdOf(0))));
      expect(view.result.current.results['12:7']).toBeDefined();
    }
  });
});

describe('events of other scans', () => {
  it('ignores results that arrive before any scan', async () => {
    const view = renderPing();
    await settle();
    act(() => emitFakeEvent('probe-result', result('12:7', 'undefined')));
    act(() => emitFakeEvent('probe-result', { ...result('12:7', ''), scanId: null }));
    expect(view.result.current.results).toEqual({});
  });

  it('makes an older scan void once a newer one begins, keeping what it stored', async () => {
    const { reports } = await startRouteService();
    const replies = [deferred<unknown>(), deferred<unknown>()];
    const prober = startProber(() => replies[prober.calls.length - 1].promise);
    const view = renderPing();
    await settle();

    const older = startScan(view.result.current.scan, [target(12, 7), target(12, 8)]);
    await settle();
    const olderId = prober.scanIdOf(0);
    act(() => emitFakeEvent('probe-result', result('12:7', olderId, { rttMs: 10 })));
    const kept = view.result.current.results['12:7'];

    const newer = startScan(view.result.current.scan, [target(12, 8)]);
    await settle();
    const newerId = prober.scanIdOf(1);
    act(() => emitFakeEvent('probe-result', result('12:8', olderId, { rttMs: 99 })));
    replies[0].resolve([result('12:7', olderId, { rttMs: 11 }), result('12:8', olderId, { rttMs: 99 })]);
    await settle();
    await expect(older).resolves.toBe('done');

    expect(view.result.current.results).toEqual({ '12:7': kept });
    expect(view.result.current.scanning).toBe(true);
    expect(reports()).toEqual([]);

    replies[1].resolve([result('12:8', newerId, { rttMs: 20 })]);
    await settle();
    await expect(newer).resolves.toBe('done');
    expect(view.result.current.results['12:8']?.rttMs).toBe(20);
    expect(view.result.current.scanning).toBe(false);
    expect(reports().map((r) => r.path)).toEqual(['/services/5/connections/12/test-report']);
  });
});
