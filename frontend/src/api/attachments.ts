import { ApiError, networkError, notSignedIn } from './api-error';
import { currentBase, isServiceOrigin } from './base-urls';
import { recordFailure } from './failures';
import { refreshSession } from './refresh';
import { readSession } from './session';
import { answerError, answerHeader, fetchOnce, isSuccess, requestHeaders, transportFailure, type HttpAnswer } from './transport';

/**
 * Downloads a ticket attachment with the bearer token. The token goes only to
 * the service's own origins: an address elsewhere is refused unsent.
 */
export async function downloadAttachment(
  address: string,
  signal?: AbortSignal,
): Promise<{ bytes: Uint8Array; contentType: string }> {
  const url = new URL(address, currentBase());
  if (!isServiceOrigin(url.origin)) {
    throw new ApiError({ code: 'NOT_FOUND', status: 400, message: `refusing to send credentials to ${url.origin}` });
  }
  const session = await readSession();
  if (!session) throw notSignedIn();

  const send = async (token: string): Promise<HttpAnswer> => {
    try {
      return await fetchOnce(url.href, { method: 'GET', headers: await requestHeaders('*/*', undefined, token) }, signal);
    } catch (failure) {
      if (signal?.aborted) throw networkError('aborted');
      return transportFailure(failure);
    }
  };
  let answer = await send(session.accessToken);
  if (answer.status === 401) {
    const renewed = await refreshSession(session.refreshToken);
    if (renewed) answer = await send(renewed.accessToken);
  }
  if (!isSuccess(answer)) throw recordFailure(url.pathname, answerError(answer));
  return { bytes: answer.body, contentType: answerHeader(answer, 'Content-Type') ?? 'application/octet-stream' };
}
