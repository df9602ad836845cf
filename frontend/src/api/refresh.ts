import { apiLog } from './api-log';
import { clearSession, readSession, sessionFromTokenAnswer, storeSession, type Session } from './session';
import { answerError, answerJson, isSuccess, outgoing, sendWithFailover } from './transport';
import { unwrapEnvelope } from './envelope';

const windowMs = 60_000;
const maxRefreshes = 4;

let refreshTimes: number[] = [];
let inFlight: Promise<Session | null> | undefined;

/**
 * Trades the refresh token `held` for a new session. At most one refresh is
 * in flight; a caller whose token has been renewed meanwhile gets the stored
 * session. Null when there is no session, the limiter holds, or it fails.
 */
export async function refreshSession(held: string): Promise<Session | null> {
  const stored = await readSession();
  if (!stored) return null;
  if (stored.refreshToken !== held) return stored;

  const now = Date.now();
  refreshTimes = refreshTimes.filter((time) => now - time < windowMs);
  if (refreshTimes.length >= maxRefreshes) {
    apiLog(
      `refresh suppressed: ${refreshTimes.length} rotations in the last ${windowMs / 1000}s \u2014 the server is rejecting tokens it just issued`,
    );
    return null;
  }
  refreshTimes.push(now);

  inFlight ??= renew(held).finally(() => {
    inFlight = undefined;
  });
  return inFlight;
}

async function renew(held: string): Promise<Session | null> {
  try {
    // A refresh that ended while this caller read the store has already
    // rotated the token: sending the old one again would look like reuse.
    const stored = await readSession();
    if (!stored) return null;
    if (stored.refreshToken !== held) return stored;

    const answer = await sendWithFailover(
      '/auth/refresh',
      await outgoing('POST', { refresh_token: stored.refreshToken }, undefined),
    );
    const body = answerJson(answer);
    if (!isSuccess(answer)) {
      if (answer.status === 401) {
        const error = answerError(answer, body);
        console.warn('api: refresh rejected, signing out', error.code, error.requestId);
        await clearSession(error.code);
      }
      return null;
    }
    const session = sessionFromTokenAnswer(unwrapEnvelope(body));
    await storeSession(session);
    return session;
  } catch {
    return null;
  }
}

/** Forgets the run's refresh times (tests start from a new page). */
export function resetRefreshState(): void {
  refreshTimes = [];
  inFlight = undefined;
}
