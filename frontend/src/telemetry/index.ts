export { reportAppError, startErrorReports, type ReportTags } from './error-reports';
export { redactText } from './redact';
export { trackEvent } from './usage-events';
export type { EventProperties } from './analytics-client';
