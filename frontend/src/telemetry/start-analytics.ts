import { BrandConfig } from '../brand/brand';
import { startAnalytics } from './analytics-sender';

/** The brand's analytics client, with do-not-track honoured. */
export function startBrandAnalytics(): void {
  startAnalytics({
    endpoint: BrandConfig.telemetry.analyticsEndpoint,
    websiteId: BrandConfig.telemetry.analyticsWebsiteId,
    tag: 'desktop',
    doNotTrack: true,
  });
}
