import { useRef, useState } from 'react';
import { ApiError, errorMessageKey, lastFailureLine, lastSignOutReason } from '../api';
import { isMessageKey } from '../i18n/dictionaries';
import type { MessageKey } from '../i18n/en';
import { trackEvent } from '../telemetry';
import { asciiDigits } from '../util/ascii-digits';
import { useAuth } from './AuthProvider';
import type { AuthChallenge } from './challenge';

export type LoginMode = 'signIn' | 'register' | 'reset';

/** The code step on screen: the challenge, the number it was sent to and its two deadlines (ms since the epoch). */
export interface PendingStep {
  challenge: AuthChallenge;
  mobile: string;
  resendAt: number;
  expiresAt: number;
}

export const minNewPasswordLength = 6;

// These end the challenge on the service's side: only a new first step helps.
const challengeEndingCodes = new Set([
  'AUTH_OTP_ATTEMPTS_EXCEEDED',
  'AUTH_CHALLENGE_NOT_FOUND',
  'AUTH_CHALLENGE_EXPIRED',
]);

function stepFrom(challenge: AuthChallenge, mobile: string): PendingStep {
  const now = Date.now();
  return {
    challenge,
    mobile,
    resendAt: now + challenge.resend_after * 1000,
    expiresAt: now + challenge.expires_in * 1000,
  };
}

/** Why the client itself last ended a session, as a dictionary key, when there is one for it. */
function signOutReasonKey(): MessageKey | null {
  const reason = lastSignOutReason();
  const key = `error.${reason}`;
  return reason !== null && isMessageKey(key) ? key : null;
}

/** The sign-in screen's state and steps. */
export function useLoginFlow() {
  const auth = useAuth();
  const [mode, setMode] = useState<LoginMode>('signIn');
  const [mobile, setMobile] = useState('');
  const [password, setPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [pending, setPending] = useState<PendingStep | null>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<MessageKey | null>(signOutReasonKey);
  const [diagnostic, setDiagnostic] = useState<string | null>(lastFailureLine);
  // Not state: the automatic and the manual verification of one code must see it at once.
  const verifying = useRef(false);

  const show = (failure: unknown) => {
    setError(errorMessageKey(failure));
    setDiagnostic(lastFailureLine());
  };

  /** The first form's request; `withPassword` is false for the one-time-code button. */
  async function start(withPassword: boolean) {
    const number = mobile.trim();
    if (number === '') return;
    setError(null);
    setBusy(true);
    try {
      if (mode === 'signIn') {
        const sent = withPassword && password !== '' ? password : undefined;
        const result = await auth.login({ mobile: number, password: sent });
        if (result.kind === 'session') {
          trackEvent('login_success', { method: sent === undefined ? 'otp' : 'password' });
          return;
        }
        trackEvent('login_otp_requested', { flow: 'login' });
        setPending(stepFrom(result.challenge, number));
      } else {
        const challenge = mode === 'register' ? await auth.register(number) : await auth.forgotPassword(number);
        setPending(stepFrom(challenge, number));
      }
    } catch (failure) {
      trackEvent('login_failed', { flow: mode, error: failure instanceof ApiError ? failure.code : 'unknown' });
      show(failure);
    } finally {
      setCode('');
      setBusy(false);
    }
  }

  async function verify(entered: string = code) {
    if (!pending || verifying.current) return;
    verifying.current = true;
    setError(null);
    setBusy(true);
    const { challenge } = pending;
    try {
      if (challenge.kind === 'login') {
        await auth.verify({ loginChallenge: challenge.id, code: entered });
      } else if (challenge.kind === 'register') {
        await auth.completeRegistration({ challengeId: challenge.id, code: entered, password: password || undefined });
      } else {
        await auth.resetPassword({ challengeId: challenge.id, code: entered, newPassword });
      }
      trackEvent('auth_completed', { flow: challenge.kind });
    } catch (failure) {
      setCode('');
      show(failure);
      if (failure instanceof ApiError && challengeEndingCodes.has(failure.code)) setPending(null);
    } finally {
      verifying.current = false;
      setBusy(false);
    }
  }

  function enterCode(typed: string) {
    const value = asciiDigits(typed);
    setCode(value);
    // A reset also needs the new password, so only its button verifies.
    if (pending && pending.challenge.kind !== 'reset' && value.length === pending.challenge.otp_length) {
      void verify(value);
    }
  }

  async function resend() {
    if (!pending) return;
    setError(null);
    setBusy(true);
    try {
      setPending(stepFrom(await auth.resend(pending.challenge), pending.mobile));
      setCode('');
    } catch (failure) {
      show(failure);
    } finally {
      setBusy(false);
    }
  }

  /** Back to the first form in `next` mode, keeping only the number. */
  function switchTo(next: LoginMode) {
    setMode(next);
    setPending(null);
    setCode('');
    setPassword('');
    setNewPassword('');
    setError(null);
  }

  const canVerify =
    pending !== null &&
    !busy &&
    code.length === pending.challenge.otp_length &&
    (pending.challenge.kind !== 'reset' || newPassword.length >= minNewPasswordLength);

  return {
    mode,
    mobile,
    password,
    newPassword,
    pending,
    code,
    busy,
    error,
    diagnostic,
    canStart: !busy && mobile.trim() !== '',
    canVerify,
    setMobile: (typed: string) => setMobile(asciiDigits(typed)),
    setPassword,
    setNewPassword,
    start,
    verify,
    enterCode,
    resend,
    switchTo,
    changeNumber: () => switchTo(mode),
  };
}

export type LoginFlow = ReturnType<typeof useLoginFlow>;
