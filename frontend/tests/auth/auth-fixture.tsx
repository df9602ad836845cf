import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { createQueryClient } from '../../src/api';
import { AuthProvider } from '../../src/auth';
import { I18nProvider } from '../../src/i18n';
import {
  failed,
  ok,
  startFakeService,
  tokenAnswer,
  type FakeService,
  type Reply,
  type SeenRequest,
} from '../api/fake-service';

export const demoMobile = '09120000000';
export const goodCode = '123456';

/** A challenge answer as the service sends it, with the fields a test overrides. */
export const challengeAnswer = (fields: Record<string, unknown>) => ({
  otp_length: 6,
  expires_in: 300,
  resend_after: 60,
  ...fields,
});

export type Overrides = Partial<Record<string, (request: SeenRequest) => Reply | Promise<Reply>>>;

/**
 * The sign-in endpoints of a service that knows one customer with a password:
 * a password signs in at once, no password asks for a code, every code step
 * accepts `goodCode`. `overrides` replace single paths.
 */
export function startAuthService(overrides: Overrides = {}): FakeService {
  let generation = 0;
  const session = () => ok(tokenAnswer(++generation));
  const codeStep = (request: SeenRequest) =>
    (request.body as { code?: string }).code === goodCode ? session() : failed(422, 'AUTH_OTP_INVALID');
  const routes: Overrides = {
    '/auth/login': (r) =>
      (r.body as { password?: string }).password
        ? ok({ otp_required: false, ...tokenAnswer(++generation) })
        : ok({ otp_required: true, ...challengeAnswer({ login_challenge: 'login-1', password_set: true }) }),
    '/auth/otp/resend': () => ok(challengeAnswer({})),
    '/auth/otp/verify': codeStep,
    '/auth/register/start': () => ok(challengeAnswer({ register_challenge: 'register-1' })),
    '/auth/register/verify': codeStep,
    '/auth/password/forgot': () => ok(challengeAnswer({ password_reset_challenge: 'reset-1' })),
    '/auth/password/reset': codeStep,
    '/auth/logout': () => ({ status: 204 }),
    ...overrides,
  };
  return startFakeService((request) => routes[request.path]?.(request) ?? failed(404, 'NOT_FOUND'));
}

export function authWrapper(queryClient: QueryClient = createQueryClient()) {
  return function Wrapper({ children }: { children: ReactNode }) {
    return (
      <QueryClientProvider client={queryClient}>
        <I18nProvider>
          <AuthProvider>{children}</AuthProvider>
        </I18nProvider>
      </QueryClientProvider>
    );
  };
}
