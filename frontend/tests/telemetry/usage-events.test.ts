import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trackEvent } from '../../src/telemetry/usage-events';

const track = vi.fn();

beforeEach(() => {
  vi.useFakeTimers();
  track.mockReset();
  delete window.halvicorAnalytics;
});

afterEach(() => {
  vi.useRealTimers();
  delete window.halvicorAnalytics;
});

describe('trackEvent', () => {
  it('hands the event to a present client with the platform and version first', () => {
    window.halvicorAnalytics = { track };
    trackEvent('screen_view', { screen: 'servers' });
    trackEvent('app_open');
    trackEvent('odd', { platform: 'other' });
    expect(track.mock.calls).toEqual([
      ['screen_view', { platform: 'desktop', app_version: '1.2.6', screen: 'servers' }],
      ['app_open', { platform: 'desktop', app_version: '1.2.6' }],
      ['odd', { platform: 'other', app_version: '1.2.6' }],
    ]);
  });

  it.each<[string, number, number]>([
    ['delivers an event sent 4 s before the client starts', 4000, 1],
    ['delivers an event sent 5 s before the client starts', 5000, 1],
    ['drops an event sent 6 s before the client starts', 6000, 0],
  ])('%s', (_, delay, delivered) => {
    trackEvent('vpn_connected', { engine: 'wireguard' });
    vi.advanceTimersByTime(delay - 50);
    window.halvicorAnalytics = { track };
    vi.advanceTimersByTime(10_000);
    expect(track).toHaveBeenCalledTimes(delivered);
  });

  it('stops its timer once the event is handed over', () => {
    trackEvent('app_open');
    vi.advanceTimersByTime(300);
    window.halvicorAnalytics = { track };
    vi.advanceTimersByTime(100);
    expect(track).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stops quietly when the page is gone while an event waits', () => {
    trackEvent('app_open');
    vi.stubGlobal('window', undefined);
    try {
      expect(() => vi.advanceTimersByTime(300)).not.toThrow();
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('sends waiting events independently, in the order their timers find the client', () => {
    trackEvent('first');
    vi.advanceTimersByTime(50);
    trackEvent('second');
    window.halvicorAnalytics = { track };
    vi.advanceTimersByTime(100);
    expect(track.mock.calls.map(([name]) => name)).toEqual(['first', 'second']);
  });

  it('counts a client that throws as the attempt, and does not throw itself', () => {
    window.halvicorAnalytics = { track: track.mockImplementation(() => { throw new Error('offline'); }) };
    expect(() => trackEvent('app_open')).not.toThrow();
    vi.advanceTimersByTime(1000);
    expect(track).toHaveBeenCalledTimes(1);
  });
});
