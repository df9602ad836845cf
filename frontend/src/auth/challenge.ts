/** The flow that asked for a one-time code. */
export type ChallengeKind = 'login' | 'register' | 'reset';

/** A pending one-time-code step. */
export interface AuthChallenge {
  kind: ChallengeKind;
  id: string;
  otp_length: number;
  /** Seconds the code stays valid. */
  expires_in: number;
  /** Seconds before a new code may be asked for. */
  resend_after: number;
  password_set?: boolean;
}

export const defaultCodeLength = 6;
const defaultExpiresInS = 300;
const defaultResendAfterS = 60;

function fieldsOf(answer: unknown): Record<string, unknown> {
  return typeof answer === 'object' && answer !== null && !Array.isArray(answer)
    ? (answer as Record<string, unknown>)
    : {};
}

const present = (value: unknown) => value !== undefined && value !== null;

/** A number the service gave, else `fallback`; counts and seconds are never negative or fractional. */
function count(value: unknown, fallback: number): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(number) && number >= 0 ? Math.floor(number) : fallback;
}

/** The step a challenge answer asks for; `fallbackId` stands in when the answer names no challenge. */
export function challengeFrom(kind: ChallengeKind, answer: unknown, fallbackId?: string): AuthChallenge {
  const fields = fieldsOf(answer);
  const id = [fields.login_challenge, fields.register_challenge, fields.password_reset_challenge, fallbackId].find(
    present,
  );
  const challenge: AuthChallenge = {
    kind,
    id: present(id) ? String(id) : '',
    otp_length: count(fields.otp_length, defaultCodeLength) || defaultCodeLength,
    expires_in: count(fields.expires_in, defaultExpiresInS),
    resend_after: count(fields.resend_after, defaultResendAfterS),
  };
  if (typeof fields.password_set === 'boolean') challenge.password_set = fields.password_set;
  return challenge;
}

/** Whether a "/auth/login" answer signed the customer in (else it asks for a code). */
export function isSessionAnswer(answer: unknown): boolean {
  const fields = fieldsOf(answer);
  return fields.otp_required === false || present(fields.access_token);
}
