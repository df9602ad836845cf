import { useQueryClient } from '@tanstack/react-query';
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import * as api from '../api';
import { challengeFrom, isSessionAnswer, type AuthChallenge } from './challenge';
import { storedSessionAbsent } from './stored-session-mark';

export type SignInPhase = 'loading' | 'signedIn' | 'signedOut';

export type LoginResult = { kind: 'session' } | { kind: 'challenge'; challenge: AuthChallenge };

export interface Auth {
  phase: SignInPhase;
  /** The `user` of the stored session, null when signed out. */
  user: unknown;
  login(args: { mobile: string; password?: string }): Promise<LoginResult>;
  resend(challenge: AuthChallenge): Promise<AuthChallenge>;
  verify(args: { loginChallenge: string; code: string }): Promise<void>;
  register(mobile: string): Promise<AuthChallenge>;
  completeRegistration(args: { challengeId: string; code: string; password?: string }): Promise<void>;
  forgotPassword(mobile: string): Promise<AuthChallenge>;
  resetPassword(args: { challengeId: string; code: string; newPassword: string }): Promise<void>;
  signOut(): Promise<void>;
}

type SignInState = Pick<Auth, 'phase' | 'user'>;

const AuthContext = createContext<Auth | null>(null);

const stateOf = (session: api.Session | null): SignInState =>
  session ? { phase: 'signedIn', user: session.user ?? null } : { phase: 'signedOut', user: null };

/** Stores a token answer; the session listeners then move the phase. */
const keep = (answer: unknown) => api.storeSession(api.sessionFromTokenAnswer(answer));

// The operations hold no state of their own: the stored session is the truth.
const operations: Omit<Auth, 'phase' | 'user'> = {
  async login({ mobile, password }) {
    const answer = await api.login({ mobile, password });
    if (!isSessionAnswer(answer)) return { kind: 'challenge', challenge: challengeFrom('login', answer) };
    await keep(answer);
    return { kind: 'session' };
  },
  async resend(challenge) {
    const answer = await api.resendOtp(challenge.id);
    const renewed = challengeFrom(challenge.kind, answer, challenge.id);
    delete renewed.password_set;
    return challenge.password_set === undefined ? renewed : { ...renewed, password_set: challenge.password_set };
  },
  async verify(args) {
    await keep(await api.verifyOtp(args));
  },
  async register(mobile) {
    return challengeFrom('register', await api.registerStart(mobile));
  },
  async completeRegistration({ challengeId, code, password }) {
    await keep(await api.registerVerify({ registerChallenge: challengeId, code, password }));
  },
  async forgotPassword(mobile) {
    return challengeFrom('reset', await api.forgotPassword(mobile));
  },
  async resetPassword({ challengeId, code, newPassword }) {
    await keep(await api.resetPassword({ passwordResetChallenge: challengeId, code, newPassword }));
  },
  async signOut() {
    try {
      await api.logout();
    } catch {
      // the service may already have ended the session; this device forgets it anyway
    }
    await api.clearSession();
  },
};

export function AuthProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  // When the program found no session stored as it served the document, the
  // store has been read already and the page starts signed out; the read
  // below only confirms it.
  const [state, setState] = useState<SignInState>(() => ({
    phase: storedSessionAbsent() ? 'signedOut' : 'loading',
    user: null,
  }));

  useEffect(() => {
    let current = true;
    // A change told before the first read finishes is newer than what that read found.
    let told = false;
    const stop = api.onSessionChange((session) => {
      told = true;
      setState(stateOf(session));
      // No account data may outlive the account.
      if (!session) queryClient.clear();
    });
    api.readSession().then(
      (session) => {
        if (current && !told) setState(stateOf(session));
      },
      () => {
        if (current && !told) setState(stateOf(null));
      },
    );
    return () => {
      current = false;
      stop();
    };
  }, [queryClient]);

  const value = useMemo<Auth>(() => ({ ...state, ...operations }), [state]);
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): Auth {
  const context = useContext(AuthContext);
  if (!context) throw new Error('useAuth must be used within AuthProvider');
  return context;
}
