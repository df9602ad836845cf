import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProbeStatus, RouteScanTarget } from '../../src/probing';
import { settle } from '../connection/harness';
import type { Reply } from '../api/fake-service';
import { renderPing, result, startProber, startRouteService, startScan, target } from './probe-harness';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

/** Scans `targets`; the prober answers every key with `fields`. */
async function scanAnswering(targets: RouteScanTarget[], fields: Parameters<typeof result>[2], report?: () => Reply) {
  const service = await startRouteService({ report });
  startProber((args) => (args.targets as { key: string }[]).map(({ key }) => result(key, String(args.scanId), fields)));
  const view = renderPing();
  await settle();
  const outcome = startScan(view.result.current.scan, targets);
  await settle();
  return { ...service, view, outcome };
}

describe('test reports', () => {
  it.each<[ProbeStatus, Parameters<typeof result>[2], Record<string, unknown>]>([
    ['COMPLETE', { handshakeMs: 40.4, rttMs: 60.6 }, { result: 'ok', handshake_ms: 40, rtt_ms: 61 }],
    ['DATA_PLANE_FAILED', { handshakeMs: 12.5, dataMs: null, rttMs: 12.5 }, { result: 'timeout', handshake_ms: 13, rtt_ms: 13 }],
    ['HANDSHAKE_TIMEOUT', { handshakeMs: null, dataMs: null, rttMs: null }, { result: 'timeout', handshake_ms: null, rtt_ms: null }],
    ['SETUP_FAILED', { handshakeMs: null, dataMs: null, rttMs: null }, { result: 'dns_fail', handshake_ms: null, rtt_ms: null }],
  ])('reports a %s route', async (status, times, expected) => {
    const { reports } = await scanAnswering([target(12, 7, 5)], { status, ...times });
    expect(reports().map((r) => ({ method: r.method, path: r.path, body: r.body }))).toEqual([{
      method: 'POST',
      path: '/services/5/connections/12/test-report',
      body: { tunnel_id: '7', dns_ms: null, ...expected },
    }]);
  });

  it('names the service and connection as the scan was given them, whatever the ids look like', async () => {
    const { reports } = await scanAnswering([target('eu:7', 't-1', 'svc-a'), target(3, 'x', 9)], {});
    expect(reports().map((r) => [r.path, (r.body as { tunnel_id: unknown }).tunnel_id]).sort()).toEqual([
      ['/services/9/connections/3/test-report', 'x'],
      ['/services/svc-a/connections/eu:7/test-report', 't-1'],
    ]);
  });

  it.each([
    { name: 'fails', report: (): Reply => ({ status: 500, json: { error: { code: 'server_error' } } }) },
    { name: 'never answers', report: (): Reply => 'hang' },
  ])('ends the scan without waiting when a report $name', async ({ report }) => {
    const { view, outcome, reports } = await scanAnswering([target(12, 7)], {}, report);
    expect(reports()).toHaveLength(1);
    expect(view.result.current.scanning).toBe(false);
    expect(view.result.current.results['12:7']?.status).toBe('COMPLETE');
    await expect(outcome).resolves.toBe('done');
  });
});
