import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterFirstPaint } from '../../src/util/after-first-paint';

// A stand-in for the engine's paint timing: the test reports paint entries by name.
let report: ((names: string[]) => void) | undefined;
let observed: PerformanceObserverInit | undefined;

class FakePaintObserver {
  constructor(callback: PerformanceObserverCallback) {
    report = (names) =>
      callback(
        { getEntriesByName: (name: string) => names.filter((n) => n === name) } as unknown as PerformanceObserverEntryList,
        this as unknown as PerformanceObserver,
      );
  }
  observe(options: PerformanceObserverInit) {
    observed = options;
  }
  disconnect() {
    report = undefined;
  }
}

beforeEach(() => {
  vi.useFakeTimers();
  report = undefined;
  observed = undefined;
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('afterFirstPaint', () => {
  it('runs once, at the first contentful paint, and not at a first paint without content', () => {
    vi.stubGlobal('PerformanceObserver', FakePaintObserver);
    const work = vi.fn();
    afterFirstPaint(work);
    expect(observed).toEqual({ type: 'paint', buffered: true });

    report!(['first-paint']);
    expect(work).not.toHaveBeenCalled();
    report!(['first-paint', 'first-contentful-paint']);
    expect(work).toHaveBeenCalledTimes(1);

    vi.advanceTimersByTime(10_000);
    expect(work).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each<[string, unknown]>([
    ['a page that never paints', FakePaintObserver],
    [
      'an engine without paint timing',
      class {
        constructor() {
          throw new TypeError('PerformanceObserver is not supported');
        }
      },
    ],
  ])('runs after the fallback time on %s', (_, observer) => {
    vi.stubGlobal('PerformanceObserver', observer);
    const work = vi.fn();
    afterFirstPaint(work, 3000);
    vi.advanceTimersByTime(2999);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledTimes(1);
    report?.(['first-contentful-paint']);
    expect(work).toHaveBeenCalledTimes(1);
  });
});
