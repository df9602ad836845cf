import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearSession } from '../../src/api';
import { trackEvent } from '../../src/telemetry';
import { startFakeService } from '../api/fake-service';
import {
  advance, connected, nodeRequest, renderConnection, settle, startFakeEngines, xrayNode, type FakeEngines,
} from './harness';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

let engines: FakeEngines;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00Z') });
  localStorage.clear();
  vi.mocked(trackEvent).mockClear();
  startFakeService(() => 'unreachable');
  engines = startFakeEngines();
});
afterEach(() => vi.useRealTimers());

const endOfAccount = () => act(() => clearSession());
const disconnects = () => vi.mocked(trackEvent).mock.calls.filter(([name]) => name === 'vpn_disconnect').length;

describe('the end of the account', () => {
  it('takes a live connection down as a disconnect does and leaves no route, figures or failure', async () => {
    const view = await connected(engines, nodeRequest(xrayNode), { xray_stats: () => ({ uplink: 10, downlink: 20 }) });
    await advance(4000);
    expect(view.result.current.trafficHistory.length).toBeGreaterThan(0);
    await endOfAccount();
    expect(engines.count('disconnect')).toBe(1);
    expect(disconnects()).toBe(1);
    expect(view.result.current).toMatchObject({
      status: 'idle', route: null, connectedSince: null, address: null, stats: null, trafficHistory: [], error: null,
    });
    expect(localStorage.getItem('activeRoute')).toBeNull();
  });

  it('with nothing up on the page, still asks the back end to take down what it may hold', async () => {
    const view = renderConnection();
    await settle();
    await endOfAccount();
    expect(engines.count('disconnect')).toBe(1);
    expect(disconnects()).toBe(0);
    expect(view.result.current.status).toBe('idle');
  });

  it('forgets the failure line of a failed attempt', async () => {
    const view = renderConnection();
    await settle();
    engines.script('xray_start', () => Promise.reject('the core would not start'));
    await act(() => view.result.current.connect(nodeRequest(xrayNode)).catch(() => {}));
    expect(view.result.current.error).not.toBeNull();
    await endOfAccount();
    expect(view.result.current).toMatchObject({ status: 'idle', error: null });
  });
});
