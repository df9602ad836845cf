import { notSignedIn } from './api-error';
import { apiLog, tokenShown } from './api-log';
import { envelopeMeta, unwrapEnvelope } from './envelope';
import { recordFailure } from './failures';
import { refreshSession } from './refresh';
import { readSession, type Session } from './session';
import { answerError, answerJson, isSuccess, outgoing, queryText, sendWithFailover, type HttpAnswer } from './transport';

export interface RequestOptions {
  method?: string;
  /** Entries whose value is undefined are left out; the others are sent as text. */
  query?: Record<string, unknown>;
  /** A JSON value, or a multipart form. */
  body?: unknown;
  /** Send the bearer token (default true). */
  auth?: boolean;
  signal?: AbortSignal;
}

const refreshAheadMs = 60_000;

/** Sends with the session's token (refreshing as needed); gives the final answer's parsed body. */
async function perform(path: string, options: RequestOptions): Promise<{ status: number; body: unknown }> {
  const { method = 'GET', query, body, auth = true, signal } = options;
  let session: Session | null = null;
  if (auth) {
    session = await readSession();
    if (!session) throw notSignedIn();
    if (session.expiresAt - Date.now() < refreshAheadMs) {
      session = (await refreshSession(session.refreshToken)) ?? session;
    }
    apiLog(`\u2192 ${path} (bearer ${tokenShown(session.accessToken)})`);
  }

  const address = path + queryText(query);
  const send = async (token: string | undefined) =>
    sendWithFailover(address, await outgoing(method, body, token), signal);
  let answer: HttpAnswer = await send(session?.accessToken);

  if (answer.status === 401 && session) {
    apiLog(`${path} returned 401; attempting a refresh`);
    const renewed = await refreshSession(session.refreshToken);
    if (!renewed) throw recordFailure(path, answerError(answer));
    answer = await send(renewed.accessToken);
  }

  if (answer.status === 204) return { status: 204, body: undefined };
  const parsed = answerJson(answer);
  if (!isSuccess(answer)) throw recordFailure(path, answerError(answer, parsed));
  return { status: answer.status, body: parsed };
}

/** One account-service request; the envelope's `data`, or the answer as it came; nothing for 204. */
export async function apiRequest<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const { body } = await perform(path, options);
  return unwrapEnvelope(body) as T;
}

/** As `apiRequest`, with the answer's `meta` as well. */
export async function apiRequestWithMeta<T = unknown>(
  path: string,
  options: RequestOptions = {},
): Promise<{ data: T; meta: Record<string, unknown> }> {
  const { body } = await perform(path, options);
  return { data: unwrapEnvelope(body) as T, meta: envelopeMeta(body) };
}
