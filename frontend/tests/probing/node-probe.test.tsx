import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProbeResult } from '../../src/generated/commands';
import { buildXrayMeasureConfig, type SubscriptionNode } from '../../src/links';
import { useNodeProbe, type NodeResult } from '../../src/probing';
import { setFakeHandler } from '../../src/shell/browser';
import { deferred, settle, wireGuardNode, xrayNode, type Deferred } from '../connection/harness';
import { result } from './probe-harness';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const xrayAt = (index: number): SubscriptionNode => ({
  ...xrayNode,
  id: `x${index}`,
  config: { outbounds: [{ tag: 'proxy', protocol: 'vless', settings: { address: `n${index}.example` } }] },
});
const addressOf = (args: Record<string, unknown>) =>
  JSON.parse(String(args.configJson)).outbounds[0].settings.address as string;

/** A scripted `xray_measure` whose measurements end when the test says so. */
function heldMeasurements() {
  const running: { node: string; reply: Deferred<unknown> }[] = [];
  setFakeHandler('xray_measure', (args) => {
    const reply = deferred<unknown>();
    running.push({ node: addressOf(args), reply });
    return reply.promise;
  });
  return running;
}

function renderProbe() {
  return renderHook(() => useNodeProbe());
}

function startScan(view: ReturnType<typeof renderProbe>, nodes: SubscriptionNode[]) {
  let outcome: Promise<void> = Promise.resolve();
  act(() => {
    outcome = view.result.current.scan(nodes);
  });
  return outcome;
}

describe('a WireGuard node', () => {
  it('is probed alone under its own key and scan id, without junk packets', async () => {
    const calls: Record<string, unknown>[] = [];
    setFakeHandler('probe_routes', (args) => {
      calls.push(args);
      return [result('42', String(args.scanId))];
    });
    const view = renderProbe();
    const node: SubscriptionNode = { ...wireGuardNode, id: 42 };
    await startScan(view, [node]);
    await startScan(view, [node]);
    await settle();
    expect(calls).toEqual([1, 2].map((scan) => ({
      targets: [{ key: '42', configText: wireGuardNode.configText }],
      junk: { enabled: false },
      scanId: `node-42-${scan}`,
    })));
  });

  it.each<[string, Partial<ProbeResult>[], NodeResult]>([
    ['the echo time when there is one', [{ rttMs: 30.2, handshakeMs: 12 }], { state: 'ok', ms: 30.2 }],
    ['the handshake time without an echo test', [{ rttMs: null, dataMs: null, handshakeMs: 41.5 }], { state: 'ok', ms: 41.5 }],
    ['failed when a complete probe brings no time', [{ rttMs: null, handshakeMs: null }], { state: 'failed', reason: 'failed' }],
    ['timeout when no handshake came', [{ status: 'HANDSHAKE_TIMEOUT', rttMs: null, handshakeMs: null }],
      { state: 'failed', reason: 'timeout' }],
    // A handshake alone is no working route: no traffic passed through it.
    ['failed when the echo test got no answer', [{ status: 'DATA_PLANE_FAILED', rttMs: 20, handshakeMs: 20, dataMs: null }],
      { state: 'failed', reason: 'failed' }],
    ['failed when the configuration was refused', [{ status: 'SETUP_FAILED', rttMs: null, handshakeMs: null }],
      { state: 'failed', reason: 'failed' }],
    ['failed when the reply is empty', [], { state: 'failed', reason: 'failed' }],
  ])('measures %s', async (_, reply, expected) => {
    setFakeHandler('probe_routes', (args) => reply.map((fields) => result('w1', String(args.scanId), fields)));
    const view = renderProbe();
    await startScan(view, [wireGuardNode]);
    await settle();
    expect(view.result.current.results).toEqual({ w1: expected });
  });
});

describe('an Xray node', () => {
  it('is measured through its measurement configuration with an 8-second budget', async () => {
    const calls: Record<string, unknown>[] = [];
    setFakeHandler('xray_measure', (args) => {
      calls.push(args);
      return 123;
    });
    const view = renderProbe();
    await startScan(view, [xrayNode]);
    await settle();
    expect(calls).toEqual([{ configJson: JSON.stringify(buildXrayMeasureConfig(xrayNode.config)), timeoutMs: 8000 }]);
    expect(view.result.current.results).toEqual({ x1: { state: 'ok', ms: 123 } });
  });

  it.each([
    ['proxy: socks connect tcp 1.2.3.4:443: connection refused', 'refused'],
    ['timeout', 'timeout'],
    ['xray exited immediately after starting \u2014 see the log', 'xray exited immediately after starting \u2014'],
  ])('reduces the rejection %j to %j', async (rejection, reason) => {
    setFakeHandler('xray_measure', () => {
      throw rejection;
    });
    const view = renderProbe();
    await startScan(view, [xrayNode]);
    await settle();
    expect(view.result.current.results).toEqual({ x1: { state: 'failed', reason } });
  });
});

describe('a node scan', () => {
  it('measures three nodes at a time and starts the next as one ends', async () => {
    const running = heldMeasurements();
    const view = renderProbe();
    const nodes = [1, 2, 3, 4, 5].map(xrayAt);
    const outcome = startScan(view, nodes);
    await settle();
    expect(running.map((m) => m.node)).toEqual(['n1.example', 'n2.example', 'n3.example']);
    expect(view.result.current.results).toEqual({
      x1: { state: 'testing' }, x2: { state: 'testing' }, x3: { state: 'testing' },
    });
    expect(view.result.current.scanning).toBe(true);

    running[1].reply.resolve(20);
    await settle();
    expect(running.map((m) => m.node)).toEqual(['n1.example', 'n2.example', 'n3.example', 'n4.example']);
    expect(view.result.current.results.x2).toEqual({ state: 'ok', ms: 20 });

    for (const measurement of running.slice(0, 4)) measurement.reply.resolve(30);
    await settle();
    expect(running).toHaveLength(5);
    running[4].reply.reject('timeout');
    await settle();
    await outcome;
    expect(view.result.current.scanning).toBe(false);
    expect(view.result.current.results.x5).toEqual({ state: 'failed', reason: 'timeout' });
  });

  it('runs as many workers as nodes when there are fewer than three', async () => {
    const running = heldMeasurements();
    const view = renderProbe();
    void startScan(view, [xrayAt(1), xrayAt(2)]);
    await settle();
    expect(running).toHaveLength(2);
  });

  it('stops an older scan of the same caller from taking nodes and drops its results', async () => {
    const running = heldMeasurements();
    const view = renderProbe();
    const older = startScan(view, [1, 2, 3, 4, 5].map(xrayAt));
    await settle();
    const newer = startScan(view, [xrayAt(9)]);
    await settle();
    expect(view.result.current.results).toEqual({ x9: { state: 'testing' } });

    // The older measurements still end in the back end, but count for nothing.
    for (const measurement of running.slice(0, 3)) measurement.reply.resolve(10);
    await settle();
    await older;
    expect(running.map((m) => m.node)).toEqual(['n1.example', 'n2.example', 'n3.example', 'n9.example']);
    expect(view.result.current.results).toEqual({ x9: { state: 'testing' } });
    expect(view.result.current.scanning).toBe(true);

    running[3].reply.resolve(15);
    await settle();
    await newer;
    expect(view.result.current.results).toEqual({ x9: { state: 'ok', ms: 15 } });
    expect(view.result.current.scanning).toBe(false);
  });

  it('takes no further nodes once its owner has gone', async () => {
    // A picker closed mid-scan must not go on starting measurements nobody will see.
    const running = heldMeasurements();
    const view = renderProbe();
    const outcome = startScan(view, [1, 2, 3, 4, 5].map(xrayAt));
    await settle();
    expect(running).toHaveLength(3);

    view.unmount();
    for (const measurement of running.slice()) measurement.reply.resolve(10);
    await settle();
    expect(running.map((m) => m.node)).toEqual(['n1.example', 'n2.example', 'n3.example']);
    await outcome;
  });

  it('keeps each caller\u2019s results apart and empties them when a scan starts', async () => {
    setFakeHandler('xray_measure', () => 50);
    const first = renderProbe();
    const second = renderProbe();
    await startScan(first, [xrayAt(1)]);
    await settle();
    expect(first.result.current.results).toEqual({ x1: { state: 'ok', ms: 50 } });
    expect(second.result.current.results).toEqual({});

    const running = heldMeasurements();
    void startScan(first, [xrayAt(2)]);
    await settle();
    expect(running).toHaveLength(1);
    expect(first.result.current.results).toEqual({ x2: { state: 'testing' } });
  });
});
