import { appVersion } from '../app-version';
import { BrandConfig } from '../brand/brand';
import { getShell } from '../shell';
import { rejectionText } from '../shell/types';
import { reportAppError } from '../telemetry';
import { base64FromBytes, bytesFromBase64 } from '../util/base64';
import { apiErrorFromAnswer, networkError, type ApiError } from './api-error';
import { apiBaseList, currentBaseIndex, moveFromBase } from './base-urls';
import { ensureDeviceId } from './session';

/** An answer of the HTTP facility, whatever its status. */
export interface HttpAnswer {
  status: number;
  headers: readonly (readonly [string, string])[];
  body: Uint8Array;
}

interface FacilityAnswer {
  status: number;
  headers: [string, string][];
  body: string;
}

type FacilityBody = { text: string } | { multipart: Record<string, string>[] };

export interface Outgoing {
  method: string;
  headers: [string, string][];
  body?: FacilityBody;
}

export function answerHeader(answer: HttpAnswer, name: string): string | null {
  const wanted = name.toLowerCase();
  return answer.headers.find(([key]) => key.toLowerCase() === wanted)?.[1] ?? null;
}

/** The answer's body as JSON; undefined when it has none or it is not JSON. */
export function answerJson(answer: HttpAnswer): unknown {
  if (answer.body.length === 0) return undefined;
  try {
    return JSON.parse(new TextDecoder().decode(answer.body));
  } catch {
    return undefined;
  }
}

export const isSuccess = (answer: HttpAnswer): boolean => answer.status >= 200 && answer.status <= 299;

/** The error an unsuccessful answer stands for; `body` when its JSON has been read already. */
export function answerError(answer: HttpAnswer, body: unknown = answerJson(answer)): ApiError {
  return apiErrorFromAnswer(answer.status, body, answerHeader(answer, 'X-Request-Id'));
}

/** The program's identifying headers, then the content type and the bearer token when given. */
export async function requestHeaders(
  accept: string,
  contentType: string | undefined,
  token: string | undefined,
): Promise<[string, string][]> {
  const headers: [string, string][] = [
    ['Accept', accept],
    ['X-App-Platform', BrandConfig.api.platform],
    ['X-App-Version', appVersion],
    ['X-Device-Id', await ensureDeviceId()],
  ];
  if (contentType !== undefined) headers.push(['Content-Type', contentType]);
  if (token !== undefined) headers.push(['Authorization', `Bearer ${token}`]);
  return headers;
}

async function multipartOf(form: FormData): Promise<Record<string, string>[]> {
  const parts: Record<string, string>[] = [];
  for (const [name, value] of form.entries()) {
    if (typeof value === 'string') parts.push({ name, text: value });
    else {
      const bytes = new Uint8Array(await value.arrayBuffer());
      parts.push({ name, filename: value.name, contentType: value.type, base64: base64FromBytes(bytes) });
    }
  }
  return parts;
}

/** The request's method, headers and body as the HTTP facility takes them. */
export async function outgoing(method: string, body: unknown, token: string | undefined): Promise<Outgoing> {
  // A form's own content type (with its boundary) is set by the facility.
  const isForm = body instanceof FormData;
  return {
    method,
    headers: await requestHeaders('application/json', isForm ? undefined : 'application/json', token),
    body:
      body === undefined ? undefined : isForm ? { multipart: await multipartOf(body) } : { text: JSON.stringify(body) },
  };
}

let nextRid = 0;

/** One request to one address; rejects with the facility's text, or "request cancelled". */
export function fetchOnce(url: string, request: Outgoing, signal?: AbortSignal): Promise<HttpAnswer> {
  if (signal?.aborted) return Promise.reject('request cancelled');
  const shell = getShell();
  const rid = ++nextRid;
  return new Promise<HttpAnswer>((resolve, reject) => {
    const onAbort = () => {
      shell.facility('http', 'fetch_cancel', { rid }).catch(() => {});
      reject('request cancelled');
    };
    signal?.addEventListener('abort', onAbort, { once: true });
    shell
      .facility<FacilityAnswer>('http', 'fetch', { rid, url, ...request })
      .then(
        (answer) => resolve({ status: answer.status, headers: answer.headers, body: bytesFromBase64(answer.body) }),
        reject,
      )
      .finally(() => signal?.removeEventListener('abort', onAbort));
  });
}

export function queryText(query: Record<string, unknown> | undefined): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query ?? {})) {
    if (value !== undefined) params.append(name, String(value));
  }
  const text = params.toString();
  return text === '' ? '' : `?${text}`;
}

/** Reports a transport failure and gives the error to throw. */
export function transportFailure(failure: unknown): never {
  const error = networkError(failure === undefined ? 'network failure' : rejectionText(failure) || 'network failure');
  reportAppError(error, { source: 'api', api_status: '0', api_code: 'NETWORK_ERROR' });
  throw error;
}

/**
 * Sends to the current base address, moving on to the next one after each
 * transport failure; any HTTP answer ends the tries.
 */
export async function sendWithFailover(pathAndQuery: string, request: Outgoing, signal?: AbortSignal): Promise<HttpAnswer> {
  const bases = apiBaseList();
  let failure: unknown;
  for (let tries = 0; tries < bases.length; tries++) {
    const index = currentBaseIndex();
    try {
      return await fetchOnce(bases[index] + pathAndQuery, request, signal);
    } catch (reason) {
      if (signal?.aborted) throw networkError('aborted');
      failure = reason;
      if (!moveFromBase(index)) break;
    }
  }
  return transportFailure(failure);
}
