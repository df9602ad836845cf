import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, apiRequest } from '../../src/api';
import { currentBase } from '../../src/api/base-urls';
import { resetAccountClient } from '../../src/api/reset';
import { bases, ok, startFakeService, type Reply } from './fake-service';

const reports = vi.hoisted(() => [] as { error: unknown; tags: unknown }[]);
vi.mock('../../src/telemetry', () => ({
  reportAppError: (error: unknown, tags: unknown) => reports.push({ error, tags }),
}));

beforeEach(() => {
  reports.length = 0;
  localStorage.clear();
});

const reachable = (up: string[]) => (r: { base: string }): Reply => (up.includes(r.base) ? ok('hello') : 'unreachable');

describe('failover between base addresses', () => {
  it('moves past an unreachable first address and starts there next time', async () => {
    const service = startFakeService(reachable([bases[1], bases[2]]));
    await expect(apiRequest('/init', { auth: false })).resolves.toBe('hello');
    expect(service.requests.map((r) => r.base)).toEqual([bases[0], bases[1]]);
    expect(localStorage.getItem('apiBase')).toBe(bases[1]);

    resetAccountClient(); // a new start of the page
    service.requests.length = 0;
    await apiRequest('/init', { auth: false });
    expect(service.requests.map((r) => r.base)).toEqual([bases[1]]);
  });

  it('gives one reported network error when every address fails, and ends where it began', async () => {
    localStorage.setItem('apiBase', bases[2]);
    const service = startFakeService(() => 'unreachable');
    const error = await apiRequest('/init', { auth: false }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ code: 'NETWORK_ERROR', status: 0 });
    expect((error as Error).message).toMatch(/^request to https:\/\/m2\.pelvane\.example\/api\/v2\/app\/init failed/);
    expect(service.requests.map((r) => r.base)).toEqual([bases[2], bases[0], bases[1]]);
    expect(currentBase()).toBe(bases[2]);
    expect(reports).toEqual([
      { error, tags: { source: 'api', api_status: '0', api_code: 'NETWORK_ERROR' } },
    ]);
  });

  it('starts at the first address when the stored one is no longer in the list', async () => {
    localStorage.setItem('apiBase', 'https://old-mirror.example/api/v2/app');
    const service = startFakeService(() => ok(null));
    await apiRequest('/init', { auth: false });
    expect(service.requests[0].base).toBe(bases[0]);
  });

  it('moves the shared address once when two requests fail on the same one', async () => {
    const service = startFakeService(reachable([bases[1], bases[2]]));
    await Promise.all([apiRequest('/init', { auth: false }), apiRequest('/profile/x', { auth: false })]);
    // Had each request moved on its own, the second would have skipped to the third address.
    expect(service.requests.map((r) => r.base)).toEqual([bases[0], bases[0], bases[1], bases[1]]);
    expect(currentBase()).toBe(bases[1]);
  });

  it('ends a cancelled request at once: "aborted", not reported, no move', async () => {
    const service = startFakeService(() => 'hang');
    const controller = new AbortController();
    const pending = apiRequest('/init', { auth: false, signal: controller.signal });
    await vi.waitFor(() => expect(service.requests).toHaveLength(1), { timeout: 30_000 });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ code: 'NETWORK_ERROR', status: 0, message: 'aborted' });
    expect(service.cancelled).toEqual([service.requests[0].rid]);
    expect(service.requests).toHaveLength(1);
    expect(currentBase()).toBe(bases[0]);
    expect(reports).toEqual([]);
  });

  it('any HTTP answer ends the tries, an error status included', async () => {
    const service = startFakeService(() => ({ status: 503 }));
    await expect(apiRequest('/init', { auth: false })).rejects.toMatchObject({ code: 'HTTP_ 503', status: 503 });
    expect(service.requests).toHaveLength(1);
    expect(currentBase()).toBe(bases[0]);
  });
});
