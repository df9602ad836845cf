import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAnalyticsClient, type AnalyticsSettings } from '../../src/telemetry/analytics-sender';

const settings: AnalyticsSettings = {
  endpoint: 'https://stats.example/api/send',
  websiteId: 'site-1',
  tag: 'desktop',
  doNotTrack: true,
};

const fetchMock = vi.fn(() => Promise.resolve(new Response(null, { status: 204 })));

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
  fetchMock.mockClear();
});

afterEach(() => {
  delete (navigator as { doNotTrack?: string | null }).doNotTrack;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the analytics client', () => {
  it('posts the event with the website id and tag, without cookies', () => {
    createAnalyticsClient(settings).track('login_success', { platform: 'desktop', method: 'otp' });
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(settings.endpoint);
    expect(init).toMatchObject({ method: 'POST', credentials: 'omit', keepalive: true });
    expect(JSON.parse(init.body as string)).toMatchObject({
      type: 'event',
      payload: { website: 'site-1', tag: 'desktop', name: 'login_success', data: { platform: 'desktop', method: 'otp' } },
    });
  });

  it.each<[string, boolean, string | null, number]>([
    ['sends nothing when the system asks not to be tracked', true, '1', 0],
    ['sends when the system does not ask', true, '0', 1],
    ['sends regardless when told to ignore the request', false, '1', 1],
  ])('%s', (_, doNotTrack, systemValue, sent) => {
    Object.defineProperty(navigator, 'doNotTrack', { value: systemValue, configurable: true });
    createAnalyticsClient({ ...settings, doNotTrack }).track('app_open', {});
    expect(fetchMock).toHaveBeenCalledTimes(sent);
  });

  it('swallows a failed send', async () => {
    fetchMock.mockImplementationOnce(() => Promise.reject(new TypeError('offline')));
    expect(() => createAnalyticsClient(settings).track('app_open', {})).not.toThrow();
    await Promise.resolve();
  });
});
