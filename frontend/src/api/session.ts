import { apiLog, tokenShown } from './api-log';
import { sessionStoreKey } from '../generated/shared-values';
import { resetFailures } from './failures';
import { deleteValue, protectToken, revealToken, storedValue, storeValue } from './session-store';

/** The signed-in customer's tokens. */
export interface Session {
  accessToken: string;
  refreshToken: string;
  /** Milliseconds since the epoch. */
  expiresAt: number;
  user: unknown;
}

export type SessionListener = (session: Session | null) => void;

/** Work that must be done while the account is still the current one, before its session is cleared. */
export type SessionEndTask = () => Promise<void> | void;

const listeners = new Set<SessionListener>();
const endTasks = new Set<SessionEndTask>();
let signOutReason: string | null = null;

const isToken = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** A token answer ({access_token, refresh_token, expires_in, user}) received now, as a `Session`. */
export function sessionFromTokenAnswer(answer: unknown, receivedAt = Date.now()): Session {
  const fields = (typeof answer === 'object' && answer !== null ? answer : {}) as Record<string, unknown>;
  return {
    accessToken: fields.access_token as string,
    refreshToken: fields.refresh_token as string,
    expiresAt: receivedAt + Number(fields.expires_in) * 1000,
    user: fields.user,
  };
}

export async function readSession(): Promise<Session | null> {
  const stored = (await storedValue(sessionStoreKey)) as Record<string, unknown> | undefined;
  if (typeof stored !== 'object' || stored === null) return null;
  const { accessToken, refreshToken, expiresAt, user } = stored;
  if (!isToken(accessToken) || !isToken(refreshToken)) return null;
  try {
    return {
      accessToken: await revealToken(accessToken),
      refreshToken: await revealToken(refreshToken),
      expiresAt: typeof expiresAt === 'number' ? expiresAt : 0,
      user,
    };
  } catch {
    // Tokens this user's key cannot open are of no use: as good as none.
    return null;
  }
}

function tell(session: Session | null): void {
  for (const listener of [...listeners]) {
    try {
      listener(session);
    } catch (error) {
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}

/** Keeps a session (its tokens protected) and tells the listeners. */
export async function storeSession(session: Session): Promise<void> {
  // Half a session would sign the customer out at the first refresh.
  if (!isToken(session.accessToken) || !isToken(session.refreshToken)) {
    throw new Error('a session needs both an access token and a refresh token');
  }
  const [accessToken, refreshToken] = await Promise.all([
    protectToken(session.accessToken),
    protectToken(session.refreshToken),
  ]);
  await storeValue(sessionStoreKey, { accessToken, refreshToken, expiresAt: session.expiresAt, user: session.user });
  signOutReason = null;
  const seconds = Math.round((session.expiresAt - Date.now()) / 1000);
  apiLog(
    `session stored: access=${tokenShown(session.accessToken)} refresh=${tokenShown(session.refreshToken)} expiresIn=${seconds}s`,
  );
  tell(session);
}

/** Ends the session; `reason` is the error code when the client ends it itself. */
export async function clearSession(reason?: string): Promise<void> {
  // What carries the account's traffic goes down before the account is gone;
  // a task that fails must not keep the session alive.
  await Promise.allSettled([...endTasks].map(async (task) => task()));
  signOutReason = reason ?? null;
  // The last failed request names the account's services: after a sign-out the
  // user asked for, the next account must not see it. When the client ends the
  // session itself, it is kept beside the reason, for support.
  if (reason === undefined) resetFailures();
  apiLog(`signed out (${reason ?? 'requested by the user'})`);
  await deleteValue(sessionStoreKey);
  tell(null);
}

/** The code with which the client last ended a session itself, or null. */
export function lastSignOutReason(): string | null {
  return signOutReason;
}

export function onSessionChange(listener: SessionListener): () => void {
  const entry: SessionListener = (session) => listener(session);
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

/** Adds a task `clearSession` runs and waits for before it clears; returns its removal. */
export function onSessionEnding(task: SessionEndTask): () => void {
  const entry: SessionEndTask = () => task();
  endTasks.add(entry);
  return () => {
    endTasks.delete(entry);
  };
}

let deviceId: Promise<string> | undefined;

/** The device id: made and stored on the first call, the stored one ever after. */
export function ensureDeviceId(): Promise<string> {
  // One promise for every caller, so two first requests cannot make two ids.
  deviceId ??= loadOrMakeDeviceId().catch((error: unknown) => {
    deviceId = undefined;
    throw error;
  });
  return deviceId;
}

async function loadOrMakeDeviceId(): Promise<string> {
  const stored = await storedValue('deviceId');
  if (isToken(stored)) return stored;
  const made = crypto.randomUUID();
  await storeValue('deviceId', made);
  return made;
}

/** Forgets the run's state (tests start from a new page). */
export function resetSessionState(): void {
  listeners.clear();
  endTasks.clear();
  signOutReason = null;
  deviceId = undefined;
}
