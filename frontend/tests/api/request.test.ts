import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, apiRequest, apiRequestWithMeta, ensureDeviceId, lastFailureLine } from '../../src/api';
import { failed, ok, signedIn, startFakeService, type Reply } from './fake-service';

const reports = vi.hoisted(() => [] as { error: unknown; tags: unknown }[]);
vi.mock('../../src/telemetry', () => ({
  reportAppError: (error: unknown, tags: unknown) => reports.push({ error, tags }),
}));

beforeEach(() => {
  reports.length = 0;
  localStorage.clear();
});

describe('apiRequest', () => {
  it('sends the identifying headers, and the bearer token only with auth', async () => {
    const service = startFakeService(() => ok(null));
    await signedIn(1);
    await apiRequest('/profile');
    await apiRequest('/init', { auth: false });
    const deviceId = await ensureDeviceId();
    const common = {
      accept: 'application/json',
      'x-app-platform': 'windows',
      'x-app-version': '1.2.6',
      'x-device-id': deviceId,
      'content-type': 'application/json',
    };
    expect(service.requests[0].headers).toEqual({ ...common, authorization: 'Bearer access-1' });
    expect(service.requests[1].headers).toEqual(common);
    expect(deviceId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('logs a token only as its length', async () => {
    const service = startFakeService(() => ok(null));
    await signedIn(1);
    await apiRequest('/profile');
    expect(service.logLines).toEqual([
      'session stored: access=8ch refresh=9ch expiresIn=3600s',
      '\u2192 /profile (bearer 8ch)',
    ]);
    expect(service.logLines.join('\n')).not.toMatch(/access-1|refresh-1/);
  });

  it('fails without a session before anything is sent', async () => {
    const service = startFakeService(() => ok(null));
    const error = await apiRequest('/profile').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ code: 'AUTH_TOKEN_MISSING', status: 401, message: 'not signed in', isAuthFailure: true });
    expect(service.requests).toEqual([]);
  });

  it('sends the query without undefined entries and the body as JSON', async () => {
    const service = startFakeService(() => ok(null));
    await apiRequest('/x', { auth: false, method: 'POST', query: { a: 1, b: undefined, c: 'z y' }, body: { k: [1] } });
    expect(service.requests[0]).toMatchObject({ method: 'POST', path: '/x', body: { k: [1] } });
    expect([...service.requests[0].query]).toEqual([
      ['a', '1'],
      ['c', 'z y'],
    ]);
  });

  it.each<[string, Reply, unknown, Record<string, unknown>]>([
    ['an envelope', { status: 200, json: { success: true, data: { a: 1 }, meta: { page: 2 } } }, { a: 1 }, { page: 2 }],
    ['a bare value', { status: 200, json: [1, 2] }, [1, 2], {}],
    ['an envelope without success', { status: 200, json: { success: false, data: 1 } }, { success: false, data: 1 }, {}],
    ['a non-object meta', { status: 200, json: { success: true, data: null, meta: 'x' } }, null, {}],
    ['a body that is not JSON', { status: 200, text: '<html>' }, undefined, {}],
    ['204', { status: 204, text: 'not json' }, undefined, {}],
  ])('unwraps %s', async (_, reply, data, meta) => {
    startFakeService(() => reply);
    await expect(apiRequest('/x', { auth: false })).resolves.toEqual(data);
    await expect(apiRequestWithMeta('/x', { auth: false })).resolves.toEqual({ data, meta });
  });
});

describe('error answers', () => {
  it('makes an ApiError of the service error, keeps the failure line and reports nothing for 4xx', async () => {
    startFakeService(() => ({
      status: 409,
      json: {
        error: { code: 'TICKET_CLOSED', message: 'بسته است', message_en: 'Ticket closed', details: { id: 4 } },
        meta: { request_id: 'req-42' },
      },
    }));
    const error = await apiRequest('/tickets/4/comments', { auth: false }).catch((e: unknown) => e);
    expect(error).toMatchObject({
      name: 'ApiError',
      code: 'TICKET_CLOSED',
      status: 409,
      message: 'Ticket closed',
      requestId: 'req-42',
      details: { id: 4 },
      isAuthFailure: false,
    });
    expect(lastFailureLine()).toBe('/tickets/4/comments \u2192 409 TICKET_CLOSED \u00b7 req-42');
    expect(reports).toEqual([]);
  });

  it.each<[string, Reply, Record<string, unknown>]>([
    ['no body', { status: 502 }, { code: 'HTTP_ 502', message: 'HTTP 502' }],
    [
      'a localised message only, request id in the header',
      { status: 500, json: { error: { code: 'INTERNAL_ERROR', message: 'خطا' } }, headers: [['x-request-id', 'h-7']] },
      { code: 'INTERNAL_ERROR', message: 'خطا', requestId: 'h-7' },
    ],
  ])('reports a server error with %s', async (_, reply, fields) => {
    startFakeService(() => reply);
    const error = (await apiRequest('/init', { auth: false }).catch((e: unknown) => e)) as ApiError;
    expect(error).toMatchObject(fields);
    expect(error.requestId).toBe(fields.requestId);
    expect(reports).toEqual([
      { error, tags: { source: 'api', api_status: String(error.status), api_code: error.code } },
    ]);
  });

  it('repeats a 401 once after a refresh and takes that answer, whatever it is', async () => {
    const service = startFakeService((r) =>
      r.path === '/auth/refresh'
        ? ok({ access_token: 'a2', refresh_token: 'r2', expires_in: 3600, user: null })
        : failed(401, 'AUTH_TOKEN_INVALID', 'req-again'),
    );
    await signedIn(1);
    await expect(apiRequest('/profile')).rejects.toMatchObject({ code: 'AUTH_TOKEN_INVALID', requestId: 'req-again' });
    expect(service.to('/profile').map((r) => service.bearer(r))).toEqual(['access-1', 'a2']);
    expect(service.logLines).toContain('/profile returned 401; attempting a refresh');
  });
});
