import { afterEach, expect, it, vi } from 'vitest';

const started = vi.hoisted(() => [] as string[]);

vi.mock('@sentry/browser', () => ({
  init: vi.fn(() => started.push('error reports')),
  withScope: vi.fn((run: (scope: { setTag(): void }) => void) => run({ setTag: () => {} })),
  captureException: vi.fn((error: Error) => started.push(`captured ${error.message}`)),
}));

afterEach(() => {
  delete window.halvicorAnalytics;
});

it('starts error reports, hands them what waited, then starts usage events', async () => {
  const { reportAppError } = await import('../../src/telemetry');
  reportAppError(new Error('before the start'));
  Object.defineProperty(window, 'halvicorAnalytics', {
    configurable: true,
    get: () => undefined,
    set: (client) => {
      started.push('usage events');
      Object.defineProperty(window, 'halvicorAnalytics', { configurable: true, writable: true, value: client });
    },
  });

  const { startTelemetry } = await import('../../src/telemetry/start-telemetry');
  startTelemetry();
  expect(started).toEqual(['error reports', 'captured before the start', 'usage events']);
  expect(window.halvicorAnalytics?.track).toBeTypeOf('function');
});
