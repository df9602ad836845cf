import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clearSession,
  ensureDeviceId,
  lastSignOutReason,
  onSessionChange,
  onSessionEnding,
  readSession,
  sessionFromTokenAnswer,
  storeSession,
} from '../../src/api';
import { getShell } from '../../src/shell';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { browserFacility } from '../../src/shell/browser-facilities';
import { startFakeService } from './fake-service';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));

const stored = async (key: string) =>
  (await getShell().facility<{ value: unknown }>('store', 'get', { path: 'session.json', key })).value;

beforeEach(() => startFakeService(() => 'unreachable'));

describe('the session in session.json', () => {
  it('keeps both tokens protected and the rest plain, and reads them back', async () => {
    const session = sessionFromTokenAnswer(
      { access_token: 'aaa', refresh_token: 'rrrr', expires_in: 60, user: { id: 1 } },
      1_000,
    );
    expect(session).toEqual({ accessToken: 'aaa', refreshToken: 'rrrr', expiresAt: 61_000, user: { id: 1 } });
    await storeSession(session);
    expect(await stored('session')).toEqual({
      accessToken: expect.stringMatching(/^protected:v1:/),
      refreshToken: expect.stringMatching(/^protected:v1:/),
      expiresAt: 61_000,
      user: { id: 1 },
    });
    await expect(readSession()).resolves.toEqual(session);
  });

  it.each([
    ['no refresh token', { access_token: 'a', expires_in: 60 }],
    ['no access token', { refresh_token: 'r', expires_in: 60 }],
    ['an empty token', { access_token: '', refresh_token: 'r', expires_in: 60 }],
  ])('refuses to store a session with %s, keeping the one stored', async (_, answer) => {
    await storeSession(sessionFromTokenAnswer({ access_token: 'a1', refresh_token: 'r1', expires_in: 60 }));
    await expect(storeSession(sessionFromTokenAnswer(answer))).rejects.toThrow(/both/);
    await expect(readSession()).resolves.toMatchObject({ accessToken: 'a1', refreshToken: 'r1' });
  });

  it('reads a record without both tokens, or one this user cannot open, as no session', async () => {
    await getShell().facility('store', 'set', { path: 'session.json', key: 'session', value: { accessToken: 'a' } });
    await expect(readSession()).resolves.toBeNull();
    await getShell().facility('store', 'set', {
      path: 'session.json',
      key: 'session',
      value: { accessToken: 'protected:v1:%%%', refreshToken: 'r', expiresAt: 1 },
    });
    setFakeFacilityHandler('store', 'unprotect', () => {
      throw 'the protected text does not open with this key';
    });
    await expect(readSession()).resolves.toBeNull();
  });

  it('tells the listeners of stored and ended sessions until removed, and keeps the device id', async () => {
    const told: unknown[] = [];
    const stop = onSessionChange((s) => told.push(s?.accessToken ?? null));
    const deviceId = await ensureDeviceId();
    await storeSession(sessionFromTokenAnswer({ access_token: 'a', refresh_token: 'r', expires_in: 60 }));
    await clearSession('AUTH_REFRESH_REUSED');
    expect(lastSignOutReason()).toBe('AUTH_REFRESH_REUSED');
    await storeSession(sessionFromTokenAnswer({ access_token: 'b', refresh_token: 'r', expires_in: 60 }));
    expect(lastSignOutReason()).toBeNull();
    await clearSession();
    expect(lastSignOutReason()).toBeNull();
    stop();
    await storeSession(sessionFromTokenAnswer({ access_token: 'c', refresh_token: 'r', expires_in: 60 }));
    expect(told).toEqual(['a', null, 'b', null]);
    expect(await stored('deviceId')).toBe(deviceId);
  });

  it('runs the ending tasks while the session is still stored, waits for them, and clears past a failed one', async () => {
    await storeSession(sessionFromTokenAnswer({ access_token: 'aaa', refresh_token: 'rrrr', expires_in: 60 }));
    const seen: string[] = [];
    let finish = () => {};
    onSessionEnding(async () => {
      seen.push(`first sees ${(await readSession())?.accessToken}`);
      await new Promise<void>((done) => (finish = done));
      seen.push('first done');
    });
    const removed = onSessionEnding(() => void seen.push('removed ran'));
    removed();
    onSessionEnding(() => {
      throw new Error('the tunnel would not go down');
    });
    onSessionChange((session) => void seen.push(`told ${session}`));
    const clearing = clearSession();
    await vi.waitFor(() => expect(seen).toEqual(['first sees aaa']));
    finish();
    await clearing;
    expect(seen).toEqual(['first sees aaa', 'first done', 'told null']);
    await expect(readSession()).resolves.toBeNull();
  });

  it('logs sign-outs with their reason', async () => {
    const service = startFakeService(() => 'unreachable');
    await clearSession('AUTH_TOKEN_INVALID');
    await clearSession();
    expect(service.logLines).toEqual(['signed out (AUTH_TOKEN_INVALID)', 'signed out (requested by the user)']);
  });
});

describe('ensureDeviceId', () => {
  it('makes one id when two first requests race, and stores it once', async () => {
    const sets: unknown[] = [];
    setFakeFacilityHandler('store', 'set', async (args) => {
      sets.push(args.value);
      await new Promise((done) => setTimeout(done, 5));
      return browserFacility('store|set')!(args);
    });
    const [a, b] = await Promise.all([ensureDeviceId(), ensureDeviceId()]);
    expect(a).toBe(b);
    expect(sets).toEqual([a]);
    await expect(ensureDeviceId()).resolves.toBe(a);
  });

  it('takes the stored id after a restart', async () => {
    await getShell().facility('store', 'set', { path: 'session.json', key: 'deviceId', value: 'stored-id' });
    await expect(ensureDeviceId()).resolves.toBe('stored-id');
  });

  it('tries again after a store failure', async () => {
    setFakeFacilityHandler('store', 'load', () => {
      throw 'the store folder cannot be made';
    });
    await expect(ensureDeviceId()).rejects.toBe('the store folder cannot be made');
    setFakeFacilityHandler('store', 'load', () => null);
    await expect(ensureDeviceId()).resolves.toMatch(/-4/);
  });
});
