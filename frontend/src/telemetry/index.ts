export type { ReportTags } from './error-reports';
export { holdEarlyErrors, reportAppError } from './deferred-reports';
export { redactText } from './redact';
export { trackEvent } from './usage-events';
export type { EventProperties } from './analytics-client';
