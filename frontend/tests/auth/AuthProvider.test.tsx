import { renderHook, waitFor, act } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, createQueryClient, readSession } from '../../src/api';
import { refreshSession } from '../../src/api/refresh';
import { useAuth, type Auth } from '../../src/auth';
import { challengeFrom } from '../../src/auth/challenge';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { failed, ok, signedIn, tokenAnswer } from '../api/fake-service';
import { authWrapper, challengeAnswer, demoMobile, goodCode, startAuthService } from './auth-fixture';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {}, trackEvent: () => {} }));

beforeEach(() => localStorage.clear());

async function mounted(queryClient = createQueryClient()) {
  const view = renderHook(() => useAuth(), { wrapper: authWrapper(queryClient) });
  await waitFor(() => expect(view.result.current.phase).not.toBe('loading'));
  return view;
}

const device = { device_id: expect.any(String), platform: 'windows', app_version: '1.2.6' };

describe('the sign-in phase', () => {
  it('fails outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useAuth())).toThrow('useAuth must be used within AuthProvider');
  });

  it('starts loading, then is signed out without a stored session', async () => {
    startAuthService();
    const view = renderHook(() => useAuth(), { wrapper: authWrapper() });
    expect(view.result.current.phase).toBe('loading');
    await waitFor(() => expect(view.result.current.phase).toBe('signedOut'));
    expect(view.result.current.user).toBeNull();
  });

  it('is signed in with the stored user', async () => {
    startAuthService();
    await signedIn(3);
    const { result } = await mounted();
    expect(result.current).toMatchObject({ phase: 'signedIn', user: tokenAnswer(3).user });
  });

  it('counts a store that cannot be read as signed out', async () => {
    startAuthService();
    setFakeFacilityHandler('store', 'load', () => {
      throw 'the store file is damaged';
    });
    const { result } = await mounted();
    expect(result.current.phase).toBe('signedOut');
  });

  it('keeps a sign-in told while the first read was still running', async () => {
    startAuthService();
    let finishRead: (answer: unknown) => void = () => {};
    let reads = 0;
    setFakeFacilityHandler('store', 'get', (args) => {
      reads += 1;
      if (reads === 1 && args.key === 'session') return new Promise((done) => (finishRead = done));
      return { exists: false, value: null };
    });
    const view = renderHook(() => useAuth(), { wrapper: authWrapper() });
    await act(() => view.result.current.login({ mobile: demoMobile, password: 'pw' }));
    expect(view.result.current.phase).toBe('signedIn');
    await act(async () => finishRead({ exists: false, value: null }));
    expect(view.result.current.phase).toBe('signedIn');
  });
});

describe('the account flows', () => {
  type Case = [string, (auth: Auth) => Promise<unknown>, string, Record<string, unknown>, unknown];
  it.each<Case>([
    [
      'login with a password',
      (a) => a.login({ mobile: demoMobile, password: 'pw' }),
      '/auth/login',
      { mobile: demoMobile, password: 'pw', ...device },
      { kind: 'session' },
    ],
    [
      'login with an empty password',
      (a) => a.login({ mobile: demoMobile, password: '' }),
      '/auth/login',
      { mobile: demoMobile, ...device },
      {
        kind: 'challenge',
        challenge: {
          kind: 'login',
          id: 'login-1',
          otp_length: 6,
          expires_in: 300,
          resend_after: 60,
          password_set: true,
        },
      },
    ],
    [
      'verify',
      (a) => a.verify({ loginChallenge: 'login-1', code: goodCode }),
      '/auth/otp/verify',
      { login_challenge: 'login-1', code: goodCode, ...device },
      undefined,
    ],
    [
      'register',
      (a) => a.register(demoMobile),
      '/auth/register/start',
      { mobile: demoMobile },
      { kind: 'register', id: 'register-1', otp_length: 6, expires_in: 300, resend_after: 60 },
    ],
    [
      'completeRegistration with a password',
      (a) => a.completeRegistration({ challengeId: 'register-1', code: goodCode, password: 'secret1' }),
      '/auth/register/verify',
      { register_challenge: 'register-1', code: goodCode, password: 'secret1', ...device },
      undefined,
    ],
    [
      'completeRegistration without a password',
      (a) => a.completeRegistration({ challengeId: 'register-1', code: goodCode, password: '' }),
      '/auth/register/verify',
      { register_challenge: 'register-1', code: goodCode, ...device },
      undefined,
    ],
    [
      'forgotPassword',
      (a) => a.forgotPassword(demoMobile),
      '/auth/password/forgot',
      { mobile: demoMobile },
      { kind: 'reset', id: 'reset-1', otp_length: 6, expires_in: 300, resend_after: 60 },
    ],
    [
      'resetPassword',
      (a) => a.resetPassword({ challengeId: 'reset-1', code: goodCode, newPassword: 'secret1' }),
      '/auth/password/reset',
      { password_reset_challenge: 'reset-1', code: goodCode, new_password: 'secret1', ...device },
      undefined,
    ],
  ])('%s', async (_, operation, path, body, expected) => {
    const service = startAuthService();
    const { result } = await mounted();
    let answer: unknown;
    await act(async () => {
      answer = await operation(result.current);
    });
    expect(answer).toEqual(expected);
    expect(service.requests.map((r) => [r.method, r.path, service.bearer(r)])).toEqual([['POST', path, undefined]]);
    expect(service.to(path)[0].body).toEqual(body);
    const signsIn = expected === undefined || (expected as { kind?: string }).kind === 'session';
    expect(result.current.phase).toBe(signsIn ? 'signedIn' : 'signedOut');
    if (signsIn) expect(result.current.user).toEqual(tokenAnswer(1).user);
  });

  it('takes an access token in a login answer as a session even when a code is asked for', async () => {
    startAuthService({ '/auth/login': () => ok({ otp_required: true, ...tokenAnswer(5) }) });
    const { result } = await mounted();
    await act(async () => {
      expect(await result.current.login({ mobile: demoMobile })).toEqual({ kind: 'session' });
    });
    await expect(readSession()).resolves.toMatchObject({ accessToken: 'access-5', refreshToken: 'refresh-5' });
  });

  it('throws the service failure unchanged and stores nothing', async () => {
    startAuthService({ '/auth/otp/verify': () => failed(422, 'AUTH_OTP_INVALID', 'req-9') });
    const { result } = await mounted();
    const failure = await result.current.verify({ loginChallenge: 'x', code: '000000' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ code: 'AUTH_OTP_INVALID', status: 422, requestId: 'req-9' });
    await expect(readSession()).resolves.toBeNull();
    expect(result.current.phase).toBe('signedOut');
  });

  it.each<[string, unknown, Record<string, unknown>]>([
    [
      'keeps the old id and password_set when the answer names none',
      challengeAnswer({ otp_length: 4 }),
      { id: 'login-1', otp_length: 4, password_set: false },
    ],
    [
      'takes a new id',
      challengeAnswer({ login_challenge: 'login-2', password_set: true }),
      { id: 'login-2', password_set: false },
    ],
  ])('resend %s', async (_, answer, expected) => {
    const service = startAuthService({ '/auth/otp/resend': () => ok(answer) });
    const { result } = await mounted();
    for (const kind of ['login', 'register', 'reset'] as const) {
      const old = { ...challengeFrom(kind, challengeAnswer({ login_challenge: 'login-1' })), password_set: false };
      expect(await result.current.resend(old)).toMatchObject({ kind, ...expected });
    }
    expect(service.to('/auth/otp/resend').map((r) => r.body)).toEqual(Array(3).fill({ login_challenge: 'login-1' }));
  });
});

describe('signing out', () => {
  it.each<[string, () => unknown]>([
    ['after the service ended the session', () => ({ status: 204 })],
    ['when the service fails', () => failed(500, 'INTERNAL_ERROR')],
    ['when the service cannot be reached', () => 'unreachable'],
  ])('%s: forgets the session and every cached account answer', async (_, logout) => {
    const service = startAuthService({ '/auth/logout': logout as never });
    await signedIn(2);
    const queryClient = createQueryClient();
    queryClient.setQueryData(['profile'], { mobile: demoMobile });
    const { result } = await mounted(queryClient);
    expect(result.current.phase).toBe('signedIn');
    await act(() => result.current.signOut());
    expect(result.current).toMatchObject({ phase: 'signedOut', user: null });
    // An unreachable service is tried at each of its addresses.
    expect(new Set(service.to('/auth/logout').map((r) => service.bearer(r)))).toEqual(new Set(['access-2']));
    await expect(readSession()).resolves.toBeNull();
    expect(queryClient.getQueryData(['profile'])).toBeUndefined();
  });

  it('a refresh the service rejects signs out and empties the cache', async () => {
    startAuthService({ '/auth/refresh': () => failed(401, 'AUTH_REFRESH_REUSED') });
    await signedIn(1);
    const queryClient = createQueryClient();
    queryClient.setQueryData(['services'], [{ id: 1 }]);
    const { result } = await mounted(queryClient);
    await act(async () => {
      await refreshSession('refresh-1');
    });
    expect(result.current.phase).toBe('signedOut');
    expect(queryClient.getQueryData(['services'])).toBeUndefined();
  });
});

type FieldCase = [string, unknown, string | undefined, Record<string, unknown>];

describe('a challenge answer', () => {
  it.each<FieldCase>([
    [
      'without lengths or waits',
      { login_challenge: 'a' },
      undefined,
      { id: 'a', otp_length: 6, expires_in: 300, resend_after: 60 },
    ],
    [
      'with its own values',
      { login_challenge: 'a', otp_length: 4, expires_in: 90, resend_after: 30 },
      undefined,
      { otp_length: 4, expires_in: 90, resend_after: 30 },
    ],
    ['with a numeric id', { register_challenge: 42 }, undefined, { id: '42' }],
    ['with ids of several kinds', { password_reset_challenge: 'c', register_challenge: 'b', login_challenge: 'a' }, 'z', {
      id: 'a',
    }],
    ['with a reset id only', { password_reset_challenge: 'c' }, 'z', { id: 'c' }],
    ['without an id', {}, 'z', { id: 'z' }],
    ['without an id or a fallback', {}, undefined, { id: '' }],
    ['that is no record', null, undefined, { id: '', otp_length: 6 }],
    ['with no code slots', { otp_length: 0 }, undefined, { otp_length: 6 }],
    ['with password_set', { password_set: false }, undefined, { password_set: false }],
  ])('%s', (_, answer, fallback, expected) => {
    expect(challengeFrom('login', answer, fallback)).toMatchObject(expected);
  });

  it('leaves password_set out unless it is a boolean', () => {
    expect(challengeFrom('login', { password_set: 'no' })).not.toHaveProperty('password_set');
    expect(challengeFrom('login', {})).not.toHaveProperty('password_set');
  });
});
