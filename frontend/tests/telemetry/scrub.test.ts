import type { Breadcrumb, ErrorEvent } from '@sentry/browser';
import { describe, expect, it } from 'vitest';
import { scrubBreadcrumb, scrubEvent, scrubUrl } from '../../src/telemetry/scrub';

const token = 'Zm9v'.repeat(12);

describe('scrubUrl', () => {
  it.each([
    ['https://a.example/api/v2/app/me', 'https://a.example/api/v2/app/me'],
    ['https://a.example/x?token=abc&b=1', 'https://a.example/x'],
    ['https://a.example/x#access=abc', 'https://a.example/x'],
    [`https://a.example/files/x-${token}`, 'https://a.example/files/x-<redacted>'],
  ])('%s → %s', (url, expected) => {
    expect(scrubUrl(url)).toBe(expected);
  });
});

describe('scrubBreadcrumb', () => {
  it.each<[string, Breadcrumb, Breadcrumb]>([
    [
      'a request keeps its method, address without query and status',
      { category: 'fetch', data: { method: 'POST', url: 'https://a.example/auth?code=1', status_code: 401, request_body: 'pw', response_body_size: 3 } },
      { category: 'fetch', data: { method: 'POST', url: 'https://a.example/auth', status_code: 401 } },
    ],
    [
      'a console line loses its arguments',
      { category: 'console', level: 'log', message: `Authorization: Bearer ${token}`, data: { arguments: ['x', { token }], logger: 'console' } },
      { category: 'console', level: 'log', message: 'Authorization: Bearer <redacted>', data: {} },
    ],
    [
      'a navigation keeps its places without queries',
      { category: 'navigation', data: { from: '/a?x=1', to: '/b#t' } },
      { category: 'navigation', data: { from: '/a', to: '/b' } },
    ],
    ['a click stays as it is', { category: 'ui.click', message: 'button.primary' }, { category: 'ui.click', message: 'button.primary' }],
  ])('%s', (_, breadcrumb, expected) => {
    expect(scrubBreadcrumb(breadcrumb)).toEqual(expected);
  });
});

describe('scrubEvent', () => {
  it('drops request details, user and extras and scrubs every text and breadcrumb', () => {
    const event = {
      type: undefined,
      message: `failed ${token}`,
      logentry: { message: `failed ${token}`, params: [token] },
      exception: { values: [{ type: 'Error', value: `Bearer ${token}` }, { type: 'Error' }] },
      request: { url: 'app://page/?s=1', method: 'GET', headers: { Cookie: 'a' }, cookies: { a: 'b' }, data: '{}', query_string: 's=1' },
      user: { id: '1', ip_address: '1.2.3.4' },
      extra: { body: token },
      tags: { source: 'api' },
      breadcrumbs: [{ category: 'xhr', data: { url: 'https://a.example/x?t=1', body: 'secret' } }],
    } as ErrorEvent;
    expect(scrubEvent(event)).toEqual({
      type: undefined,
      message: 'failed <redacted>',
      logentry: { message: 'failed <redacted>' },
      exception: { values: [{ type: 'Error', value: 'Bearer <redacted>' }, { type: 'Error' }] },
      request: { url: 'app://page/' },
      tags: { source: 'api' },
      breadcrumbs: [{ category: 'xhr', data: { url: 'https://a.example/x' } }],
    });
  });
});
