// The HTTP and store facilities of the browser adapter: what the page gets
// natively, made from the browser's own fetch and an in-memory store, so the
// page runs in a plain browser. Arguments and answers have the native shapes.

import { base64FromBytes, bytesFromBase64 } from '../util/base64';

type Args = Record<string, unknown>;
export type FacilityHandler = (args: Args) => unknown;

type MultipartPart =
  | { name: string; text: string }
  | { name: string; filename?: string; contentType?: string; base64: string };

interface FetchBody {
  text?: string;
  base64?: string;
  multipart?: MultipartPart[];
}

const running = new Map<string, AbortController>();

function fetchBody(body: FetchBody | undefined): BodyInit | undefined {
  if (!body) return undefined;
  if (body.text !== undefined) return body.text;
  if (body.base64 !== undefined) return bytesFromBase64(body.base64);
  if (body.multipart) {
    const form = new FormData();
    for (const part of body.multipart) {
      if ('text' in part) form.append(part.name, part.text);
      else {
        const blob = new Blob([bytesFromBase64(part.base64)], { type: part.contentType ?? '' });
        form.append(part.name, blob, part.filename ?? 'file');
      }
    }
    return form;
  }
  return undefined;
}

async function httpFetch(args: Args): Promise<unknown> {
  const rid = String(args.rid);
  const url = String(args.url);
  // The page's permission: https addresses only, as natively.
  if (!url.startsWith('https://')) throw `${url} is outside the allowed scope`;
  const controller = new AbortController();
  running.set(rid, controller);
  try {
    const response = await fetch(url, {
      method: typeof args.method === 'string' ? args.method : 'GET',
      headers: (args.headers as [string, string][] | undefined) ?? [],
      body: fetchBody(args.body as FetchBody | undefined),
      signal: controller.signal,
    });
    const bytes = new Uint8Array(await response.arrayBuffer());
    return {
      status: response.status,
      url: response.url || url,
      headers: [...response.headers.entries()],
      body: base64FromBytes(bytes),
    };
  } catch (error) {
    if (controller.signal.aborted) throw 'request cancelled';
    throw `request to ${url} failed: ${error instanceof Error ? error.message : String(error)}`;
  } finally {
    if (running.get(rid) === controller) running.delete(rid);
  }
}

function httpCancel(args: Args): boolean {
  const controller = running.get(String(args.rid));
  controller?.abort();
  return controller !== undefined;
}

const stores = new Map<string, Map<string, unknown>>();

function storeOf(args: Args): Map<string, unknown> {
  const path = String(args.path);
  let store = stores.get(path);
  if (!store) stores.set(path, (store = new Map()));
  return store;
}

const key = (args: Args) => String(args.key);
// Not protection at all: only the marker of the native form, so that the page
// takes the same paths in a browser.
const protectedPrefix = 'protected:v1:';
const textBytes = (text: string) => new TextEncoder().encode(text);

const storeOperations: Record<string, FacilityHandler> = {
  load: (a) => (storeOf(a), null),
  get_store: (a) => (storeOf(a), true),
  get: (a) => {
    const store = storeOf(a);
    return { exists: store.has(key(a)), value: store.get(key(a)) ?? null };
  },
  set: (a) => (storeOf(a).set(key(a), a.value ?? null), null),
  has: (a) => storeOf(a).has(key(a)),
  delete: (a) => storeOf(a).delete(key(a)),
  clear: (a) => (storeOf(a).clear(), null),
  reset: (a) => (storeOf(a).clear(), null),
  keys: (a) => [...storeOf(a).keys()],
  values: (a) => [...storeOf(a).values()],
  entries: (a) => [...storeOf(a).entries()],
  length: (a) => storeOf(a).size,
  reload: (a) => (storeOf(a), null),
  save: (a) => (storeOf(a), null),
  protect: (a) => protectedPrefix + base64FromBytes(textBytes(String(a.text))),
  unprotect: (a) => {
    const text = String(a.text);
    if (!text.startsWith(protectedPrefix)) throw 'the text is not protected';
    return new TextDecoder().decode(bytesFromBase64(text.slice(protectedPrefix.length)));
  },
};

/** The facility operations a browser has of its own, by "facility|operation". */
export function browserFacility(name: string): FacilityHandler | undefined {
  if (name === 'http|fetch') return httpFetch;
  if (name === 'http|fetch_cancel') return httpCancel;
  if (name.startsWith('store|')) return storeOperations[name.slice('store|'.length)];
  return undefined;
}

/** Empties the in-memory stores and ends running requests. */
export function resetBrowserFacilities(): void {
  stores.clear();
  for (const controller of running.values()) controller.abort();
  running.clear();
}
