import type { AnalyticsClient, EventProperties } from './analytics-client';

export interface AnalyticsSettings {
  endpoint: string;
  websiteId: string;
  tag: string;
  /** When true, nothing is sent while the system asks not to be tracked. */
  doNotTrack: boolean;
}

function systemAsksNotToTrack(): boolean {
  const legacy = window as unknown as { doNotTrack?: string };
  return navigator.doNotTrack === '1' || legacy.doNotTrack === '1';
}

/** The analytics client: posts each event to the analytics service, with no cookies and no wait. */
export function createAnalyticsClient(settings: AnalyticsSettings): AnalyticsClient {
  const silent = settings.doNotTrack && systemAsksNotToTrack();
  return {
    track(name: string, properties: EventProperties) {
      if (silent) return;
      const body = JSON.stringify({
        type: 'event',
        payload: {
          website: settings.websiteId,
          tag: settings.tag,
          name,
          data: properties,
          url: window.location.pathname,
          language: navigator.language,
          screen: `${window.screen.width}x${window.screen.height}`,
        },
      });
      fetch(settings.endpoint, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body,
        credentials: 'omit',
        keepalive: true,
      }).catch(() => {
        // a lost event is not reported anywhere
      });
    },
  };
}

export function startAnalytics(settings: AnalyticsSettings): void {
  window.halvicorAnalytics ??= createAnalyticsClient(settings);
}
