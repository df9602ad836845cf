import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearSession, forgotPassword } from '../../src/api';
import { LoginScreen, useAuth } from '../../src/auth';
import { useLoginFlow } from '../../src/auth/useLoginFlow';
import { failed, ok, type Reply } from '../api/fake-service';
import {
  authWrapper,
  challengeAnswer,
  demoMobile,
  goodCode,
  startAuthService,
  type Overrides,
} from './auth-fixture';

const { trackEvent } = vi.hoisted(() => ({ trackEvent: vi.fn() }));
vi.mock('../../src/telemetry', () => ({ reportAppError: () => {}, trackEvent }));

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('locale', 'en');
  trackEvent.mockClear();
});
afterEach(() => vi.useRealTimers());

function Root() {
  const { phase } = useAuth();
  return phase === 'signedOut' ? <LoginScreen /> : <p>{phase}</p>;
}

async function openScreen(overrides: Overrides = {}) {
  const service = startAuthService(overrides);
  render(<Root />, { wrapper: authWrapper() });
  await screen.findByLabelText('Mobile number');
  return service;
}

const button = (name: string) => screen.getByRole('button', { name });
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const codeInput = () => screen.getByRole('textbox', { name: 'Enter the verification code' });
const enterCode = (value: string) => fireEvent.change(codeInput(), { target: { value } });
const signedInShown = () => screen.findByText('signedIn');
const events = () => trackEvent.mock.calls.map(([name, properties]) => [name, properties]);

async function toCodeStep(mobile = demoMobile) {
  type('Mobile number', mobile);
  fireEvent.click(button('Log in with a one-time code'));
  await screen.findByText('Enter the verification code');
}

describe('the first form', () => {
  it('sends a number and a code typed in Persian or Arabic-Indic digits as ASCII digits', async () => {
    const service = await openScreen();
    type('Mobile number', '۰۹۱۲٠٠٠٠٠٠٠');
    expect((screen.getByLabelText('Mobile number') as HTMLInputElement).value).toBe(demoMobile);
    fireEvent.click(button('Log in with a one-time code'));
    await screen.findByText('Enter the verification code');
    enterCode('۱۲۳٤٥٦');
    await signedInShown();
    expect(service.to('/auth/login')[0].body).toMatchObject({ mobile: demoMobile });
    expect(service.to('/auth/otp/verify')[0].body).toMatchObject({ code: goodCode });
  });

  it('signs in with a password, sending the number without surrounding blanks', async () => {
    const service = await openScreen();
    type('Mobile number', '  0912 000 0000 ');
    type('Password', 'demo-password');
    fireEvent.click(button('Log in'));
    await signedInShown();
    expect(service.to('/auth/login')[0].body).toMatchObject({ mobile: '0912 000 0000', password: 'demo-password' });
    expect(events()).toEqual([['login_success', { method: 'password' }]]);
  });

  it('keeps the submit buttons disabled while the number is blank', async () => {
    await openScreen();
    for (const [mobile, enabled] of [['', false], ['   ', false], ['0', true]] as const) {
      type('Mobile number', mobile);
      const buttons = [button('Log in'), button('Log in with a one-time code')];
      expect(buttons.map((b) => !b.hasAttribute('disabled'))).toEqual([enabled, enabled]);
    }
  });

  it('asks for a code without the typed password, for a number the service may not know yet', async () => {
    const service = await openScreen();
    type('Password', 'typed anyway');
    await toCodeStep();
    expect(service.to('/auth/login')[0].body).not.toHaveProperty('password');
    expect(events()).toEqual([['login_otp_requested', { flow: 'login' }]]);
    expect(screen.getByText(`We sent a 6-digit code to ${demoMobile}.`)).toBeTruthy();
  });

  it('counts a session answered to a code request as a sign-in with a code', async () => {
    const session = { otp_required: false, access_token: 'a', refresh_token: 'r', expires_in: 60 };
    await openScreen({ '/auth/login': () => ok(session) });
    type('Mobile number', demoMobile);
    fireEvent.click(button('Log in with a one-time code'));
    await signedInShown();
    expect(events()).toEqual([['login_success', { method: 'otp' }]]);
  });

  type FailureCase = [string, string | null, string, Reply, string, string, string | null];
  it.each<FailureCase>([
    [
      'a wrong password',
      null,
      'Log in',
      failed(401, 'AUTH_INVALID_CREDENTIALS', 'req-7'),
      'That mobile number or password is not correct.',
      'AUTH_INVALID_CREDENTIALS',
      'Reference: /auth/login \u2192 401 AUTH_INVALID_CREDENTIALS \u00b7 req-7',
    ],
    [
      'a number already registered',
      'Create an account',
      'Send code',
      failed(409, 'AUTH_ACCOUNT_EXISTS'),
      'An account already exists for that number. Sign in instead.',
      'AUTH_ACCOUNT_EXISTS',
      'Reference: /auth/register/start \u2192 409 AUTH_ACCOUNT_EXISTS \u00b7 req-1',
    ],
    [
      'an unknown number in reset',
      'Forgot your password?',
      'Send code',
      failed(404, 'AUTH_ACCOUNT_NOT_FOUND'),
      'No account is registered with that number.',
      'AUTH_ACCOUNT_NOT_FOUND',
      'Reference: /auth/password/forgot \u2192 404 AUTH_ACCOUNT_NOT_FOUND \u00b7 req-1',
    ],
    [
      'an unreachable service',
      null,
      'Log in',
      'unreachable',
      'Could not reach the server. Check your internet connection.',
      'NETWORK_ERROR',
      // a service never reached gives no answer to refer to
      null,
    ],
    [
      'a session answer without tokens',
      null,
      'Log in',
      ok({ otp_required: false }),
      'Something went wrong. Please try again.',
      'unknown',
      null,
    ],
  ])('shows %s and stays usable', async (_, modeButton, submit, reply, shown, code, diagnostic) => {
    const flow = { 'Create an account': 'register', 'Forgot your password?': 'reset' }[modeButton ?? ''] ?? 'signIn';
    const service = await openScreen({
      '/auth/login': () => reply,
      '/auth/register/start': () => reply,
      '/auth/password/forgot': () => reply,
    });
    if (modeButton) fireEvent.click(button(modeButton));
    type('Mobile number', demoMobile);
    if (flow === 'signIn') type('Password', 'wrong');
    fireEvent.click(button(submit));
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(events()).toEqual([['login_failed', { flow, error: code }]]);
    expect(screen.queryByTestId('login-diagnostic')?.textContent ?? null).toBe(diagnostic);
    expect(button(submit).hasAttribute('disabled')).toBe(false);
    expect(service.requests.length).toBeGreaterThan(0);
  });

  it('opens with the reason the client itself ended the last session, and the last failed request', async () => {
    startAuthService({ '/auth/password/forgot': () => failed(404, 'AUTH_ACCOUNT_NOT_FOUND', 'req-4') });
    await forgotPassword(demoMobile).catch(() => {});
    await clearSession('AUTH_REFRESH_REUSED');
    render(<Root />, { wrapper: authWrapper() });
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Your session was ended for security reasons. Sign in again.',
    );
    expect(screen.getByTestId('login-diagnostic').textContent).toBe(
      'Reference: /auth/password/forgot \u2192 404 AUTH_ACCOUNT_NOT_FOUND \u00b7 req-4',
    );
  });

  it('opens without the last failed request of an account the user signed out of', async () => {
    startAuthService({ '/auth/password/forgot': () => failed(404, 'AUTH_ACCOUNT_NOT_FOUND', 'req-4') });
    await forgotPassword(demoMobile).catch(() => {});
    await clearSession();
    render(<Root />, { wrapper: authWrapper() });
    await screen.findByLabelText('Mobile number');
    expect(screen.queryByTestId('login-diagnostic')).toBeNull();
  });

  it('opens without an error for a reason the dictionary has no text for, or a sign-out by the user', async () => {
    for (const reason of ['SOMETHING_NEW', undefined]) {
      startAuthService();
      await clearSession(reason);
      const view = render(<Root />, { wrapper: authWrapper() });
      await screen.findByLabelText('Mobile number');
      expect(screen.queryByRole('alert')).toBeNull();
      view.unmount();
    }
  });
});

describe('the code step', () => {
  it('verifies a login code as soon as it is complete', async () => {
    const service = await openScreen();
    await toCodeStep();
    enterCode(goodCode.slice(0, 5));
    expect(service.to('/auth/otp/verify')).toHaveLength(0);
    enterCode(goodCode);
    await signedInShown();
    expect(service.to('/auth/otp/verify').map((r) => r.body)).toEqual([
      expect.objectContaining({ login_challenge: 'login-1', code: goodCode }),
    ]);
    expect(events()).toEqual([
      ['login_otp_requested', { flow: 'login' }],
      ['auth_completed', { flow: 'login' }],
    ]);
  });

  it('creates an account with the password of the first form sent only with the code', async () => {
    const service = await openScreen();
    fireEvent.click(button('Create an account'));
    expect(screen.getByLabelText('Password (optional)')).toBeTruthy();
    type('Mobile number', '09350000000');
    type('Password (optional)', 'secret1');
    fireEvent.click(button('Send code'));
    await screen.findByText('Enter the verification code');
    expect(service.to('/auth/register/start')[0].body).toEqual({ mobile: '09350000000' });
    enterCode(goodCode);
    await signedInShown();
    expect(service.to('/auth/register/verify')[0].body).toMatchObject({
      register_challenge: 'register-1',
      code: goodCode,
      password: 'secret1',
    });
    expect(events()).toEqual([['auth_completed', { flow: 'register' }]]);
  });

  it('resets a password only by the button, once the new password is long enough', async () => {
    const service = await openScreen();
    fireEvent.click(button('Forgot your password?'));
    expect(screen.queryByLabelText('Password')).toBeNull();
    type('Mobile number', demoMobile);
    fireEvent.click(button('Send code'));
    await screen.findByText('This signs you out on every other device.');
    enterCode(goodCode);
    const verify = button('Set password and sign in');
    for (const [password, enabled] of [['', false], ['12345', false], ['123456', true]] as const) {
      type('New password', password);
      expect(!verify.hasAttribute('disabled')).toBe(enabled);
    }
    expect(service.to('/auth/password/reset')).toHaveLength(0);
    fireEvent.click(verify);
    await signedInShown();
    expect(service.to('/auth/password/reset')[0].body).toMatchObject({
      password_reset_challenge: 'reset-1',
      code: goodCode,
      new_password: '123456',
    });
    expect(events()).toEqual([['auth_completed', { flow: 'reset' }]]);
  });

  it.each<[string, number, string, boolean]>([
    ['a wrong code', 422, 'AUTH_OTP_INVALID', true],
    ['too many wrong codes', 429, 'AUTH_OTP_ATTEMPTS_EXCEEDED', false],
    ['an unknown challenge', 404, 'AUTH_CHALLENGE_NOT_FOUND', false],
    ['an expired challenge', 410, 'AUTH_CHALLENGE_EXPIRED', false],
  ])('after %s keeps the step: %s', async (_, status, code, keepsStep) => {
    await openScreen({ '/auth/otp/verify': () => failed(status, code) });
    await toCodeStep();
    trackEvent.mockClear();
    enterCode(goodCode);
    await screen.findByRole('alert');
    expect(screen.queryByText('Enter the verification code') !== null).toBe(keepsStep);
    if (keepsStep) expect((codeInput() as HTMLInputElement).value).toBe('');
    else expect((screen.getByLabelText('Mobile number') as HTMLInputElement).value).toBe(demoMobile);
    expect(events()).toEqual([]);
  });

  it('ignores a verification started while another runs, and allows one after it', async () => {
    let answer: (reply: Reply) => void = () => {};
    const service = startAuthService({ '/auth/otp/verify': () => new Promise((done) => (answer = done)) });
    const { result } = renderHook(() => useLoginFlow(), { wrapper: authWrapper() });
    act(() => result.current.setMobile(demoMobile));
    await act(() => result.current.start(false));
    act(() => {
      // the automatic verification of a complete code and a press of the button
      void result.current.verify(goodCode);
      void result.current.verify(goodCode);
    });
    await waitFor(() => expect(service.to('/auth/otp/verify')).toHaveLength(1));
    await act(async () => answer(failed(422, 'AUTH_OTP_INVALID')));
    await waitFor(() => expect(result.current.busy).toBe(false));
    act(() => void result.current.verify(goodCode));
    await waitFor(() => expect(service.to('/auth/otp/verify')).toHaveLength(2));
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ['without a password', { password_set: false }, true],
    ['with a password', { password_set: true }, false],
    ['not saying', {}, false],
  ])('shows the one-time-code-only note for an account %s: %s', async (_, fields, shown) => {
    await openScreen({ '/auth/login': () => ok({ otp_required: true, login_challenge: 'c', ...fields }) });
    await toCodeStep();
    expect(screen.queryByText('This account signs in with a one-time code.') !== null).toBe(shown);
  });

  it('leads back to the first form with the number and the mode, and nothing else', async () => {
    await openScreen({ '/auth/register/verify': () => failed(422, 'AUTH_OTP_INVALID') });
    fireEvent.click(button('Create an account'));
    type('Mobile number', demoMobile);
    type('Password (optional)', 'secret1');
    fireEvent.click(button('Send code'));
    await screen.findByText('Enter the verification code');
    enterCode(goodCode);
    await screen.findByRole('alert');
    fireEvent.click(button('Use a different number'));
    expect(screen.getByText('Create an account', { selector: 'h1' })).toBeTruthy();
    expect((screen.getByLabelText('Mobile number') as HTMLInputElement).value).toBe(demoMobile);
    expect((screen.getByLabelText('Password (optional)') as HTMLInputElement).value).toBe('');
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('countdowns', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] }));

  const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));

  it('counts down the resend wait and the expiry, restarting both with a new code', async () => {
    const service = await openScreen({
      '/auth/login': () => ok({ otp_required: true, login_challenge: 'first', resend_after: 30, expires_in: 90 }),
      '/auth/otp/resend': () => ok({ resend_after: 45, expires_in: 120 }),
    });
    await toCodeStep();
    expect(button('You can request a new code in 30s').hasAttribute('disabled')).toBe(true);
    screen.getByText('This code expires in 90s');
    tick(29_500);
    expect(button('You can request a new code in 1s').hasAttribute('disabled')).toBe(true);
    tick(500);
    fireEvent.click(button('Send a new code'));
    await screen.findByText('You can request a new code in 45s');
    screen.getByText('This code expires in 120s');
    expect(service.to('/auth/otp/resend').map((r) => r.body)).toEqual([{ login_challenge: 'first' }]);
  });

  it('drops the expiry line at zero and still lets the service judge the code', async () => {
    const service = await openScreen({ '/auth/login': () => ok({ otp_required: true, login_challenge: 'c' }) });
    await toCodeStep();
    expect(codeInput().getAttribute('maxlength')).toBe('6');
    screen.getByText('This code expires in 300s');
    screen.getByText('You can request a new code in 60s');
    tick(300_000);
    expect(screen.queryByText(/expires in/)).toBeNull();
    enterCode(goodCode);
    await signedInShown();
    expect(service.to('/auth/otp/verify')).toHaveLength(1);
  });

  it('shows failed resends without leaving the step', async () => {
    await openScreen({ '/auth/otp/resend': () => failed(429, 'RATE_LIMITED') });
    await toCodeStep();
    tick(60_000);
    fireEvent.click(button('Send a new code'));
    expect((await screen.findByRole('alert')).textContent).toBe('Too many attempts. Wait a moment and try again.');
    screen.getByText('Enter the verification code');
    expect(events()).toEqual([['login_otp_requested', { flow: 'login' }]]);
  });

  it('writes the numbers in Persian digits in Persian', async () => {
    localStorage.setItem('locale', 'fa');
    startAuthService({ '/auth/login': () => ok(challengeAnswer({ login_challenge: 'c', otp_length: 5 })) });
    render(<Root />, { wrapper: authWrapper() });
    fireEvent.change(await screen.findByPlaceholderText('۰۹xxxxxxxxx'), { target: { value: demoMobile } });
    fireEvent.click(button('ورود با کد یک‌بار مصرف'));
    await waitFor(() => expect(document.body.textContent).toContain('۳۰۰'));
    expect(document.body.textContent).toMatch(/۵/);
    expect(document.body.textContent).not.toMatch(/\b300\b/);
  });
});
