// Customers, one-time-code challenges and tokens. Refresh tokens rotate: each
// is good for one refresh; presenting a used one again ends its whole family
// (every token descended from the same sign-in), as a stolen token would.
// Tokens are looked up by their digest and passwords kept only as hashes.
import { randomBytes, randomUUID } from 'node:crypto';
import { hashPassword, passwordMatches, tokenDigest } from './secrets.mjs';
import { ServiceError, invalid } from './service-error.mjs';

export const demoAccount = { mobile: '09120000000', password: 'demo-password', name: 'Demo customer' };
/** Every challenge of the stand-in accepts this code. */
export const demoCode = '123456';

const challengeTtlS = 300;
const maxCodeAttempts = 5;
const token = () => randomBytes(32).toString('base64url');

const list = (value) => (Array.isArray(value) ? value : []);

export class Accounts {
  /** `saved`: what `toJSON` gave before a restart; challenges are not kept, a new code is easily asked for. */
  constructor({ accessTtlS = 3600, saved } = {}) {
    this.accessTtlS = accessTtlS;
    this.users = new Map(); // mobile -> user
    this.challenges = new Map();
    this.accessTokens = new Map(); // token digest -> grant
    this.refreshTokens = new Map(); // token digest -> grant
    this.revokedFamilies = new Set();
    this.nextUserId = 1;
    if (saved) this.restore(saved);
    if (!this.users.has(demoAccount.mobile)) this.add(demoAccount.mobile, demoAccount.password, demoAccount.name);
  }

  restore(saved) {
    for (const user of list(saved.users)) {
      const defaults = { name: null, passwordHash: null, status: 'active', created_at: new Date().toISOString() };
      if (Number.isInteger(user?.id) && typeof user.mobile === 'string') this.users.set(user.mobile, { ...defaults, ...user });
    }
    const byId = new Map([...this.users.values()].map((user) => [user.id, user]));
    this.nextUserId = Math.max(1, ...[...byId.keys()].map((id) => id + 1));
    const grants = (entries, target) => {
      for (const [digest, { user, ...grant }] of list(entries)) {
        if (byId.has(user)) target.set(digest, { ...grant, user: byId.get(user) });
      }
    };
    grants(saved.accessTokens, this.accessTokens);
    grants(saved.refreshTokens, this.refreshTokens);
    this.revokedFamilies = new Set(list(saved.revokedFamilies));
  }

  toJSON() {
    const grants = (map) => [...map].map(([digest, grant]) => [digest, { ...grant, user: grant.user.id }]);
    return {
      users: [...this.users.values()],
      accessTokens: grants(this.accessTokens),
      refreshTokens: grants(this.refreshTokens),
      revokedFamilies: [...this.revokedFamilies],
    };
  }

  /** `password` null: an account signed in by one-time codes only. */
  add(mobile, password, name = null) {
    const user = {
      id: this.nextUserId++,
      mobile,
      name,
      passwordHash: password === null ? null : hashPassword(password),
      status: 'active',
      created_at: new Date().toISOString(),
    };
    this.users.set(mobile, user);
    return user;
  }

  setPassword(user, password) {
    user.passwordHash = hashPassword(password);
  }

  passwordMatches(user, password) {
    return passwordMatches(password, user.passwordHash);
  }

  publicUser(user) {
    return { id: user.id, mobile: user.mobile, name: user.name };
  }

  /** A token answer for a new sign-in, or the next generation of a family. */
  issue(user, family = randomUUID(), generation = 1) {
    const access = token();
    const refresh = token();
    this.accessTokens.set(tokenDigest(access), { user, family, generation, expiresAt: Date.now() + this.accessTtlS * 1000 });
    this.refreshTokens.set(tokenDigest(refresh), { user, family, generation, used: false });
    return { access_token: access, refresh_token: refresh, token_type: 'Bearer', expires_in: this.accessTtlS, user: this.publicUser(user) };
  }

  /** Who a bearer token belongs to; throws the service's 401. */
  authenticate(bearer) {
    if (!bearer) throw new ServiceError(401, 'AUTH_TOKEN_MISSING', 'Sign in first.');
    const grant = this.accessTokens.get(tokenDigest(bearer));
    if (!grant || this.revokedFamilies.has(grant.family)) {
      throw new ServiceError(401, 'AUTH_TOKEN_INVALID', 'The token is not valid.');
    }
    if (grant.expiresAt <= Date.now()) throw new ServiceError(401, 'AUTH_TOKEN_EXPIRED', 'The token has expired.');
    return grant;
  }

  /** The generation of the access token `bearer`, expired or not; null for one never issued. */
  generationOf(bearer) {
    return (bearer && this.accessTokens.get(tokenDigest(bearer))?.generation) ?? null;
  }

  rotate(refresh) {
    const grant = typeof refresh === 'string' ? this.refreshTokens.get(tokenDigest(refresh)) : undefined;
    if (!grant || this.revokedFamilies.has(grant.family)) {
      throw new ServiceError(401, 'AUTH_TOKEN_INVALID', 'The refresh token is not valid.');
    }
    if (grant.used) {
      this.revokedFamilies.add(grant.family);
      throw new ServiceError(401, 'AUTH_REFRESH_REUSED', 'This refresh token was already used; the session is ended.');
    }
    grant.used = true;
    return this.issue(grant.user, grant.family, grant.generation + 1);
  }

  endFamily(family) {
    this.revokedFamilies.add(family);
  }

  /** Test control: every access token issued so far has run out. */
  expireAccessTokens() {
    for (const grant of this.accessTokens.values()) grant.expiresAt = 0;
  }

  userOf(mobile) {
    const user = this.users.get(mobile);
    if (!user) throw new ServiceError(404, 'AUTH_ACCOUNT_NOT_FOUND', 'No account is registered with that number.');
    if (user.status !== 'active') throw new ServiceError(403, 'AUTH_ACCOUNT_DISABLED', 'The account is disabled.');
    return user;
  }

  challenge(kind, mobile, extra = {}) {
    const id = randomUUID();
    this.challenges.set(id, { kind, mobile, attempts: 0, expiresAt: Date.now() + challengeTtlS * 1000 });
    return { [`${kind === 'reset' ? 'password_reset' : kind}_challenge`]: id, otp_length: demoCode.length, expires_in: challengeTtlS, resend_after: 60, ...extra };
  }

  /** The challenge `id` of `kind`, with `code` checked; spent when it succeeds or runs out of attempts. */
  redeem(kind, id, code) {
    const challenge = this.challenges.get(id);
    if (!challenge || challenge.kind !== kind) {
      throw new ServiceError(404, 'AUTH_CHALLENGE_NOT_FOUND', 'The code is no longer valid.');
    }
    if (challenge.expiresAt <= Date.now()) {
      this.challenges.delete(id);
      throw new ServiceError(410, 'AUTH_CHALLENGE_EXPIRED', 'The code expired.');
    }
    if (code !== demoCode) {
      challenge.attempts += 1;
      if (challenge.attempts >= maxCodeAttempts) {
        this.challenges.delete(id);
        throw new ServiceError(429, 'AUTH_OTP_ATTEMPTS_EXCEEDED', 'Too many wrong codes.');
      }
      throw new ServiceError(422, 'AUTH_OTP_INVALID', 'That code is not correct.');
    }
    this.challenges.delete(id);
    return challenge;
  }

  resend(id) {
    const challenge = this.challenges.get(id);
    if (!challenge) throw new ServiceError(404, 'AUTH_CHALLENGE_NOT_FOUND', 'The code is no longer valid.');
    challenge.expiresAt = Date.now() + challengeTtlS * 1000;
    challenge.attempts = 0;
    return { otp_length: demoCode.length, expires_in: challengeTtlS, resend_after: 60 };
  }
}

export function requireText(body, field) {
  const value = body?.[field];
  if (typeof value !== 'string' || value.trim() === '') throw invalid(`${field} is required`, { field });
  return value;
}
