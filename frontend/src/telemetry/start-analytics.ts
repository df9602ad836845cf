// Loaded by the page document after it has been parsed.
import { BrandConfig } from '../brand/brand';
import { startAnalytics } from './analytics-sender';

startAnalytics({
  endpoint: BrandConfig.telemetry.analyticsEndpoint,
  websiteId: BrandConfig.telemetry.analyticsWebsiteId,
  tag: 'desktop',
  doNotTrack: true,
});
