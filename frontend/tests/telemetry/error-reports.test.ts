import { beforeEach, describe, expect, it, vi } from 'vitest';

const sentry = vi.hoisted(() => {
  const scopes: { tags: Record<string, string>; captured: unknown[] }[] = [];
  return {
    scopes,
    init: vi.fn(),
    withScope: vi.fn((run: (scope: { setTag(name: string, value: string): void }) => void) => {
      const scope = { tags: {} as Record<string, string>, captured: [] as unknown[] };
      scopes.push(scope);
      current = scope;
      run({ setTag: (name, value) => (scope.tags[name] = value) });
      current = undefined;
    }),
    captureException: vi.fn((error: unknown) => current?.captured.push(error)),
  };
  // eslint-disable-next-line no-var
  var current: { captured: unknown[] } | undefined;
});

vi.mock('@sentry/browser', () => ({
  init: sentry.init,
  withScope: sentry.withScope,
  captureException: sentry.captureException,
}));

const { reportAppError, startErrorReports, toReportError } = await import('../../src/telemetry/error-reports');

const token = 'A'.repeat(48);

beforeEach(() => {
  sentry.scopes.length = 0;
  vi.clearAllMocks();
});

describe('toReportError', () => {
  it.each<[string, unknown, string, string]>([
    ['an account-service error', { code: 'SERVICE_NOT_FOUND', status: 404, message: `secret ${token}` }, 'ApiError', 'SERVICE_NOT_FOUND (HTTP 404)'],
    ['a network failure', { code: 'NETWORK_ERROR', status: 0 }, 'ApiError', 'NETWORK_ERROR (HTTP 0)'],
    ['a code without status', { code: 'RATE_LIMITED' }, 'ApiError', 'RATE_LIMITED'],
    ['a null code', { code: null }, 'ApiError', 'UNKNOWN'],
    ['a thrown text', `failed with Bearer ${token}`, 'Error', 'failed with Bearer <redacted>'],
    ['an empty thrown text', '', 'Error', 'Unknown error'],
    ['a thrown number', 42, 'Error', '42'],
    ['undefined', undefined, 'Error', 'undefined'],
    ['an error with a token', new TypeError(`bad key ${token}`), 'TypeError', 'bad key <redacted>'],
    ['an error without message', new RangeError(''), 'RangeError', 'RangeError'],
  ])('turns %s into a scrubbed report', (_, value, name, message) => {
    const report = toReportError(value);
    expect(report).toBeInstanceOf(Error);
    expect(report.name).toBe(name);
    expect(report.message).toBe(message);
  });

  it('sends nothing of an account-service error but its code and status', () => {
    const report = toReportError({ code: 'X', status: 500, message: 'token=abc', details: { a: 1 } });
    expect(Object.keys(report)).toEqual(['name']);
    expect(report.message).toBe('X (HTTP 500)');
  });

  it('keeps the stack with the scrubbed message in place of the first occurrence', () => {
    const error = new Error(`key ${token} $& done`);
    error.stack = `Error: key ${token} $& done\n    at f (app.js:1:2)\n    again key ${token} $& done`;
    const report = toReportError(error);
    expect(report.stack).toBe(
      `Error: key <redacted> $& done\n    at f (app.js:1:2)\n    again key ${token} $& done`,
    );
  });
});

describe('reportAppError', () => {
  it('captures the report with its tags in a scope of its own', () => {
    reportAppError({ code: 'INTERNAL_ERROR', status: 502 }, { source: 'api', api_status: '502', api_code: 'INTERNAL_ERROR' });
    reportAppError(new Error('second'));
    expect(sentry.scopes).toHaveLength(2);
    expect(sentry.scopes[0].tags).toEqual({ source: 'api', api_status: '502', api_code: 'INTERNAL_ERROR' });
    expect((sentry.scopes[0].captured[0] as Error).message).toBe('INTERNAL_ERROR (HTTP 502)');
    expect(sentry.scopes[1].tags).toEqual({});
    expect((sentry.scopes[1].captured[0] as Error).message).toBe('second');
  });

  it('swallows failures of the client and of the value itself', () => {
    sentry.captureException.mockImplementationOnce(() => {
      throw new Error('client down');
    });
    expect(() => reportAppError(new Error('x'))).not.toThrow();
    const hostile = { toString: () => { throw new Error('no text'); } };
    expect(() => reportAppError(hostile)).not.toThrow();
  });
});

describe('startErrorReports', () => {
  it('starts the client with the brand release, no personal data and scrubbing of its own captures', () => {
    startErrorReports();
    const options = sentry.init.mock.calls[0][0];
    expect(options).toMatchObject({
      environment: 'desktop',
      release: 'Halvicor@1.2.6',
      dataCollection: { userInfo: false, cookies: false, httpHeaders: false, httpBodies: [], urlQueryParams: false },
    });
    expect(options.dsn).toMatch(/^https:\/\/[0-9a-f]{32}@[^/]+\/2$/);

    const event = options.beforeSend({
      type: undefined,
      exception: { values: [{ type: 'Error', value: `uncaught Bearer ${token}` }] },
      request: { url: 'app://page/?token=abc', headers: { Authorization: 'Bearer x' }, data: 'body' },
    });
    expect(event.exception.values[0].value).toBe('uncaught Bearer <redacted>');
    expect(event.request).toEqual({ url: 'app://page/' });

    const crumb = options.beforeBreadcrumb({ category: 'console', message: `token ${token}`, data: { arguments: [token] } });
    expect(crumb).toEqual({ category: 'console', message: 'token <redacted>', data: {} });
  });
});

describe('a client that cannot start', () => {
  it('does not keep the page from starting', () => {
    sentry.init.mockImplementationOnce(() => {
      throw new TypeError('unsupported engine');
    });
    expect(() => startErrorReports()).not.toThrow();
  });
});
