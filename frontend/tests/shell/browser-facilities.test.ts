import { afterEach, describe, expect, it, vi } from 'vitest';
import { browserShell as shell } from '../../src/shell/browser';

const store = (operation: string, args: Record<string, unknown> = {}) =>
  shell.facility('store', operation, { path: 'session.json', ...args });

describe('the browser store', () => {
  it('keeps values per file, with the native answers', async () => {
    await store('load');
    await expect(store('get', { key: 'a' })).resolves.toEqual({ exists: false, value: null });
    await store('set', { key: 'a', value: { n: 1 } });
    await store('set', { key: 'b', value: null });
    await expect(store('get', { key: 'a' })).resolves.toEqual({ exists: true, value: { n: 1 } });
    await expect(store('get', { key: 'b' })).resolves.toEqual({ exists: true, value: null });
    await expect(store('keys')).resolves.toEqual(['a', 'b']);
    await expect(store('length')).resolves.toBe(2);
    await expect(shell.facility('store', 'length', { path: 'other.json' })).resolves.toBe(0);
    await expect(store('delete', { key: 'a' })).resolves.toBe(true);
    await expect(store('delete', { key: 'a' })).resolves.toBe(false);
    await expect(store('entries')).resolves.toEqual([['b', null]]);
  });

  it('marks protected text and opens only marked text', async () => {
    const sealed = await shell.facility<string>('store', 'protect', { text: 'tøken' });
    expect(sealed).toMatch(/^protected:v1:/);
    await expect(shell.facility('store', 'unprotect', { text: sealed })).resolves.toBe('tøken');
    await expect(shell.facility('store', 'unprotect', { text: 'plain' })).rejects.toBe('the text is not protected');
  });
});

describe('the browser HTTP facility', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('answers with status, headers and the body in Base64', async () => {
    const fetch = vi.fn(async () => new Response('{"a":1}', { status: 201, headers: { 'X-Request-Id': 'r1' } }));
    vi.stubGlobal('fetch', fetch);
    const answer = await shell.facility('http', 'fetch', {
      rid: 1,
      method: 'POST',
      url: 'https://h.example/x',
      headers: [['Accept', 'application/json']],
      body: { text: '{}' },
    });
    expect(answer).toMatchObject({ status: 201, body: btoa('{"a":1}') });
    expect((answer as { headers: string[][] }).headers).toContainEqual(['x-request-id', 'r1']);
    expect(fetch).toHaveBeenCalledWith('https://h.example/x', expect.objectContaining({ method: 'POST', body: '{}' }));
  });

  it.each([
    ['an address outside https', 'http://h.example/', 'http://h.example/ is outside the allowed scope'],
    ['a transport failure', 'https://down.example/', 'request to https://down.example/ failed: connection refused'],
  ])('rejects %s with text', async (_, url, text) => {
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('connection refused');
    });
    await expect(shell.facility('http', 'fetch', { rid: 2, url, headers: [] })).rejects.toBe(text);
  });

  it('cancels a running request by its id', async () => {
    vi.stubGlobal(
      'fetch',
      (_: string, init: RequestInit) =>
        new Promise((_, reject) => init.signal!.addEventListener('abort', () => reject(new Error('aborted')))),
    );
    const pending = shell.facility('http', 'fetch', { rid: 3, url: 'https://h.example/', headers: [] });
    await expect(shell.facility('http', 'fetch_cancel', { rid: 3 })).resolves.toBe(true);
    await expect(pending).rejects.toBe('request cancelled');
    await expect(shell.facility('http', 'fetch_cancel', { rid: 3 })).resolves.toBe(false);
  });
});
