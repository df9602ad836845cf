import * as Sentry from '@sentry/browser';
import { appVersion } from '../app-version';
import { BrandConfig } from '../brand/brand';
import { redactText } from './redact';
import { scrubBreadcrumb, scrubEvent } from './scrub';

export type ReportTags = Readonly<Record<string, string>>;

/** Starts the error-reporting client; called once, after the page's first paint. */
export function startErrorReports(): void {
  try {
    startClient();
  } catch {
    // a client that cannot start must not keep the page from rendering
  }
}

function startClient(): void {
  Sentry.init({
    dsn: BrandConfig.telemetry.errorReportsDsn,
    environment: 'desktop',
    release: `${BrandConfig.productName}@${appVersion}`,
    dataCollection: {
      userInfo: false,
      cookies: false,
      httpHeaders: false,
      httpBodies: [],
      urlQueryParams: false,
    },
    beforeSend: (event) => scrubEvent(event),
    beforeBreadcrumb: (breadcrumb) => scrubBreadcrumb(breadcrumb),
  });
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/** The error that is sent in place of `value`: nothing of it leaves unscrubbed. */
export function toReportError(value: unknown): Error {
  if (isRecord(value) && 'code' in value) {
    // An account-service error: its code and status only, never its message or details.
    const code = value.code == null ? 'UNKNOWN' : String(value.code);
    const status = value.status == null ? '' : ` (HTTP ${String(value.status)})`;
    const report = new Error(code + status);
    report.name = 'ApiError';
    return report;
  }
  if (value instanceof Error) {
    const name = value.name || 'Error';
    const message = value.message ? redactText(value.message) : name;
    const report = new Error(message);
    report.name = name;
    // A function replacement, so "$&" and the like in the message stay literal.
    report.stack = value.stack && value.message ? value.stack.replace(value.message, () => message) : value.stack;
    return report;
  }
  return new Error(redactText(String(value)) || 'Unknown error');
}

/** Reports a failure for the provider's staff; never throws. */
export function reportAppError(error: unknown, tags: ReportTags = {}): void {
  try {
    const report = toReportError(error);
    Sentry.withScope((scope) => {
      for (const [name, value] of Object.entries(tags)) scope.setTag(name, value);
      Sentry.captureException(report);
    });
  } catch {
    // telemetry never changes what the page does
  }
}
