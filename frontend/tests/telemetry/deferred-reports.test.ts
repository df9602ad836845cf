import { beforeEach, describe, expect, it, vi } from 'vitest';

// The module keeps its reporter for the life of the page: each test gets a fresh copy.
let reports: typeof import('../../src/telemetry/deferred-reports');

beforeEach(async () => {
  vi.resetModules();
  reports = await import('../../src/telemetry/deferred-reports');
});

function uncaught(error: Error): void {
  window.dispatchEvent(new ErrorEvent('error', { error, message: error.message }));
}

describe('reports before the error-reporting client starts', () => {
  it('reach the client in order with their tags once it starts, and later ones go straight to it', () => {
    const reporter = vi.fn();
    reports.reportAppError(new Error('first'), { source: 'api' });
    reports.reportAppError('second');
    expect(reporter).not.toHaveBeenCalled();

    reports.attachReporter(reporter);
    reports.reportAppError('third', { source: 'vpn' });
    expect(reporter.mock.calls).toEqual([
      [new Error('first'), { source: 'api' }],
      ['second', {}],
      ['third', { source: 'vpn' }],
    ]);
  });

  it('keep the uncaught errors and rejections of the start, and leave later ones to the client', () => {
    const reporter = vi.fn();
    reports.holdEarlyErrors();
    uncaught(new TypeError('early'));
    window.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 'rejected early' }));
    reports.attachReporter(reporter);
    // The started client listens for itself.
    const client = vi.fn();
    window.addEventListener('error', client);
    uncaught(new TypeError('late'));
    window.removeEventListener('error', client);
    expect(client).toHaveBeenCalledTimes(1);
    expect(reporter.mock.calls).toEqual([
      [new TypeError('early'), {}],
      ['rejected early', {}],
    ]);
  });

  it('wait only up to a limit, the first ones kept', () => {
    for (let i = 0; i < 80; i++) reports.reportAppError(`failure ${i}`);
    const reporter = vi.fn();
    reports.attachReporter(reporter);
    expect(reporter).toHaveBeenCalledTimes(50);
    expect(reporter.mock.calls.at(-1)).toEqual(['failure 49', {}]);
  });

  it('never throw, also when the client does', () => {
    reports.reportAppError('waiting');
    const reporter = vi.fn(() => {
      throw new Error('client down');
    });
    expect(() => reports.attachReporter(reporter)).not.toThrow();
    expect(() => reports.reportAppError('later')).not.toThrow();
    expect(reporter).toHaveBeenCalledTimes(2);
  });
});
