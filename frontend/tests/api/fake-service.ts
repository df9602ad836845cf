import { vi } from 'vitest';
// A scripted account service behind the browser adapter's HTTP facility, and
// what the client logged and reported.
import { resetAccountClient } from '../../src/api/reset';
import { sessionFromTokenAnswer, storeSession } from '../../src/api/session';
import { setFakeHandler, setFakeFacilityHandler } from '../../src/shell/browser';

export const bases = [
  'https://m1.pelvane.example/api/v2/app',
  'https://m2.pelvane.example/api/v2/app',
  'https://pelvane.example/api/v2/app',
];

export interface SeenRequest {
  rid: string;
  base: string;
  path: string;
  query: URLSearchParams;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

export type Reply =
  | { status: number; json?: unknown; text?: string; headers?: [string, string][] }
  | 'unreachable'
  | 'hang';

export type Route = (request: SeenRequest) => Reply | Promise<Reply>;

export interface FakeService {
  requests: SeenRequest[];
  logLines: string[];
  cancelled: string[];
  /** Requests of one path, in order. */
  to(path: string): SeenRequest[];
  /** The last request's bearer token, or undefined. */
  bearer(request: SeenRequest): string | undefined;
}

function split(url: string): { base: string; path: string; query: URLSearchParams } {
  const base = bases.find((b) => url.startsWith(b)) ?? new URL(url).origin;
  const rest = new URL(url.slice(base.length), 'https://x');
  return { base, path: rest.pathname, query: rest.searchParams };
}

export function startFakeService(route: Route): FakeService {
  resetAccountClient();
  // The client's traffic lines are checked through log_line; keep the console quiet.
  vi.spyOn(console, 'info').mockImplementation(() => {});
  const service: FakeService = {
    requests: [],
    logLines: [],
    cancelled: [],
    to: (path) => service.requests.filter((r) => r.path === path),
    bearer: (r) => r.headers.authorization?.replace(/^Bearer /, ''),
  };
  const hanging = new Map<string, (reason: string) => void>();
  setFakeHandler('log_line', (args) => {
    service.logLines.push(String(args.message));
    return null;
  });
  setFakeFacilityHandler('http', 'fetch_cancel', (args) => {
    service.cancelled.push(String(args.rid));
    hanging.get(String(args.rid))?.('request cancelled');
    return true;
  });
  setFakeFacilityHandler('http', 'fetch', async (args) => {
    const url = String(args.url);
    const headers = Object.fromEntries(
      (args.headers as [string, string][]).map(([name, value]) => [name.toLowerCase(), value]),
    );
    const sent = args.body as { text?: string; multipart?: unknown } | undefined;
    const request: SeenRequest = {
      rid: String(args.rid),
      ...split(url),
      method: String(args.method),
      headers,
      body: sent?.text !== undefined ? JSON.parse(sent.text) : sent?.multipart,
    };
    service.requests.push(request);
    const reply = await route(request);
    if (reply === 'unreachable') throw `request to ${url} failed: Couldn't connect to server`;
    if (reply === 'hang') {
      return new Promise((_, reject) => hanging.set(request.rid, reject));
    }
    const text = reply.json !== undefined ? JSON.stringify(reply.json) : (reply.text ?? '');
    return {
      status: reply.status,
      url,
      headers: reply.headers ?? [['Content-Type', 'application/json']],
      body: btoa(String.fromCharCode(...new TextEncoder().encode(text))),
    };
  });
  return service;
}

export const ok = (data: unknown, meta: Record<string, unknown> = { request_id: 'req-ok' }): Reply => ({
  status: 200,
  json: { success: true, data, meta },
});

export const failed = (status: number, code: string, requestId = 'req-1'): Reply => ({
  status,
  json: { error: { code, message: `fa: ${code}`, message_en: `en: ${code}` }, meta: { request_id: requestId } },
});

export function tokenAnswer(generation: number, expiresIn = 3600) {
  return {
    access_token: `access-${generation}`,
    refresh_token: `refresh-${generation}`,
    expires_in: expiresIn,
    user: { id: 7, mobile: '09120000000' },
  };
}

/** Stores a session as a sign-in would: access-N / refresh-N, expiring in `expiresInS`. */
export async function signedIn(generation = 1, expiresInS = 3600): Promise<void> {
  await storeSession(sessionFromTokenAnswer(tokenAnswer(generation, expiresInS)));
}
