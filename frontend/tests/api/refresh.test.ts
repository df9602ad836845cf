import { beforeEach, describe, expect, it, vi } from 'vitest';
import { apiRequest, lastSignOutReason, onSessionChange, onSessionEnding, readSession, refreshSession } from '../../src/api';
import { getShell } from '../../src/shell';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { browserFacility } from '../../src/shell/browser-facilities';
import { failed, ok, signedIn, startFakeService, tokenAnswer, type FakeService, type SeenRequest } from './fake-service';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));

beforeEach(() => localStorage.clear());

// The service: tokens of generation N are access-N / refresh-N; a refresh
// answers generation N+1. `/profile` accepts only the newest access token.
function rotatingService(options: { refresh?: (r: SeenRequest) => unknown } = {}) {
  let generation = 1;
  const service: FakeService = startFakeService(async (r) => {
    if (r.path === '/auth/refresh') {
      const custom = options.refresh?.(r);
      if (custom) return custom as never;
      await new Promise((done) => setTimeout(done, 5));
      generation += 1;
      return ok(tokenAnswer(generation));
    }
    return service.bearer(r) === `access-${generation}` ? ok({ mobile: '0912' }) : failed(401, 'AUTH_TOKEN_EXPIRED');
  });
  return service;
}

describe('token refresh', () => {
  it('refreshes a token expiring in 30 s before the request, which carries the new token', async () => {
    const service = rotatingService();
    await signedIn(1, 30);
    await apiRequest('/profile');
    expect(service.requests.map((r) => [r.path, service.bearer(r)])).toEqual([
      ['/auth/refresh', undefined],
      ['/profile', 'access-2'],
    ]);
    expect(service.to('/auth/refresh')[0].body).toEqual({ refresh_token: 'refresh-1' });
  });

  it('sends one refresh for two requests answered 401 at once; both repeat with the new token', async () => {
    const service = rotatingService();
    await signedIn(0); // the service has moved on to generation 1: access-0 gets 401
    await Promise.all([apiRequest('/profile'), apiRequest('/profile')]);
    expect(service.to('/auth/refresh')).toHaveLength(1);
    expect(service.to('/profile').map((r) => service.bearer(r))).toEqual([
      'access-0',
      'access-0',
      'access-2',
      'access-2',
    ]);
  });

  it('gives a caller whose token was renewed meanwhile the stored session, without a request', async () => {
    const service = rotatingService();
    await signedIn(1);
    const renewed = await refreshSession('refresh-1');
    expect(renewed?.accessToken).toBe('access-2');
    await expect(refreshSession('refresh-1')).resolves.toMatchObject({ accessToken: 'access-2' });
    expect(service.to('/auth/refresh')).toHaveLength(1);
  });

  it('never sends a rotated refresh token again when a refresh ends while a caller reads the store', async () => {
    const service = rotatingService();
    await signedIn(1);
    // The second caller reads the old session, but its answer arrives only after the first refresh ended.
    let sessionReads = 0;
    let release!: () => void;
    const gate = new Promise<void>((done) => (release = done));
    setFakeFacilityHandler('store', 'get', async (args) => {
      const answer = browserFacility('store|get')!(args);
      if (args.key === 'session' && ++sessionReads === 2) await gate;
      return answer;
    });
    const first = refreshSession('refresh-1');
    const second = refreshSession('refresh-1');
    await expect(first).resolves.toMatchObject({ accessToken: 'access-2' });
    release();
    await expect(second).resolves.toMatchObject({ accessToken: 'access-2' });
    expect(service.to('/auth/refresh').map((r) => r.body)).toEqual([{ refresh_token: 'refresh-1' }]);
  });

  it('suppresses a fifth refresh within 60 s', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      const service = rotatingService();
      await signedIn(1);
      for (let generation = 1; generation <= 4; generation++) {
        await expect(refreshSession(`refresh-${generation}`)).resolves.toMatchObject({
          accessToken: `access-${generation + 1}`,
        });
        vi.advanceTimersByTime(10_000);
      }
      await expect(refreshSession('refresh-5')).resolves.toBeNull();
      expect(service.to('/auth/refresh')).toHaveLength(4);
      expect(service.logLines).toContain(
        'refresh suppressed: 4 rotations in the last 60s \u2014 the server is rejecting tokens it just issued',
      );

      // A request answered 401 now fails with that answer's error ...
      await signedIn(99);
      await expect(apiRequest('/profile')).rejects.toMatchObject({ code: 'AUTH_TOKEN_EXPIRED', status: 401 });
      // ... and one only near its expiry goes on with the old token.
      await signedIn(5, 30);
      await expect(apiRequest('/profile')).resolves.toEqual({ mobile: '0912' });
      expect(service.bearer(service.requests.at(-1)!)).toBe('access-5');

      // Once the oldest time is 60 s old, a refresh may run again.
      vi.advanceTimersByTime(25_000);
      await expect(refreshSession('refresh-5')).resolves.toMatchObject({ accessToken: 'access-6' });
    } finally {
      vi.useRealTimers();
    }
  });

  it('signs out with the code of a refresh the service refuses, and the request fails with its own 401', async () => {
    const service = rotatingService({ refresh: () => failed(401, 'AUTH_REFRESH_REUSED', 'req-reused') });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await signedIn(0);
    const told: unknown[] = [];
    onSessionChange((session) => told.push(session));
    await expect(apiRequest('/profile')).rejects.toMatchObject({ code: 'AUTH_TOKEN_EXPIRED', status: 401 });
    await expect(readSession()).resolves.toBeNull();
    expect(lastSignOutReason()).toBe('AUTH_REFRESH_REUSED');
    expect(told).toEqual([null]);
    expect(console.warn).toHaveBeenCalledWith('api: refresh rejected, signing out', 'AUTH_REFRESH_REUSED', 'req-reused');
    expect(service.logLines).toContain('signed out (AUTH_REFRESH_REUSED)');
  });

  it('runs the ending tasks, the session still stored, before a refused refresh signs out', async () => {
    rotatingService({ refresh: () => failed(401, 'AUTH_REFRESH_REUSED', 'req-reused') });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await signedIn(0);
    const seen: unknown[] = [];
    onSessionEnding(async () => void seen.push((await readSession())?.accessToken));
    onSessionChange((session) => void seen.push(session));
    await expect(apiRequest('/profile')).rejects.toMatchObject({ status: 401 });
    expect(seen).toEqual(['access-0', null]);
  });

  it.each([
    ['a server failure', () => failed(503, 'MAINTENANCE')],
    ['a transport failure', () => 'unreachable'],
  ])('keeps the session after %s of the refresh', async (_, refresh) => {
    rotatingService({ refresh });
    await signedIn(0);
    await expect(apiRequest('/profile')).rejects.toMatchObject({ code: 'AUTH_TOKEN_EXPIRED' });
    await expect(readSession()).resolves.toMatchObject({ accessToken: 'access-0', refreshToken: 'refresh-0' });
    expect(lastSignOutReason()).toBeNull();
  });

  it('reads a stored session with plain tokens and stores the renewed one protected', async () => {
    const service = rotatingService();
    await getShell().facility('store', 'set', {
      path: 'session.json',
      key: 'session',
      value: { accessToken: 'access-1', refreshToken: 'refresh-1', expiresAt: Date.now() + 30_000, user: null },
    });
    await apiRequest('/profile');
    expect(service.to('/auth/refresh')[0].body).toEqual({ refresh_token: 'refresh-1' });
    const stored = await getShell().facility<{ value: Record<string, string> }>('store', 'get', {
      path: 'session.json',
      key: 'session',
    });
    expect(stored.value.accessToken).toMatch(/^protected:v1:/);
    expect(stored.value.refreshToken).toMatch(/^protected:v1:/);
    await expect(readSession()).resolves.toMatchObject({ accessToken: 'access-2', refreshToken: 'refresh-2' });
  });
});
