import { appVersion } from '../app-version';
import type { EventProperties } from './analytics-client';

const retryEveryMs = 100;
const giveUpAfterMs = 5000;

/** Attempts the send; false when there is no client yet to hand the event to. */
function handOver(name: string, properties: EventProperties): boolean {
  const client = window.halvicorAnalytics;
  if (!client) return false;
  try {
    client.track(name, properties);
  } catch {
    // the event is lost; that still counts as the attempt
  }
  return true;
}

/**
 * Sends a usage event in the background. The analytics client starts after the
 * page's first paint, so an early event waits for it up to five seconds.
 */
export function trackEvent(name: string, properties: EventProperties = {}): void {
  try {
    const sent: EventProperties = { platform: 'desktop', app_version: appVersion, ...properties };
    if (handOver(name, sent)) return;
    let waited = 0;
    const timer = setInterval(() => {
      waited += retryEveryMs;
      let done = true;
      try {
        done = handOver(name, sent) || waited >= giveUpAfterMs;
      } catch {
        // the page is gone (torn down while the event waited): nothing to wait for
      }
      if (done) clearInterval(timer);
    }, retryEveryMs);
  } catch {
    // telemetry never changes what the page does
  }
}
