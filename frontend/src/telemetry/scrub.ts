import type { Breadcrumb, ErrorEvent } from '@sentry/browser';
import { redactText } from './redact';

// What the error-reporting client collects on its own (uncaught errors,
// console lines, request breadcrumbs) passes through here before it leaves
// the page: texts are redacted, and request bodies, headers, cookies and
// query strings are dropped.

/** An address without its query and fragment, which may carry tokens. */
export function scrubUrl(url: string): string {
  const cut = url.search(/[?#]/);
  return redactText(cut === -1 ? url : url.slice(0, cut));
}

// The only breadcrumb data kept; anything else (bodies, arguments of console
// calls, response sizes and the like) is dropped.
const keptData: Readonly<Record<string, (value: unknown) => unknown>> = {
  method: (value) => (typeof value === 'string' ? value : undefined),
  status_code: (value) => (typeof value === 'number' ? value : undefined),
  url: (value) => (typeof value === 'string' ? scrubUrl(value) : undefined),
  from: (value) => (typeof value === 'string' ? scrubUrl(value) : undefined),
  to: (value) => (typeof value === 'string' ? scrubUrl(value) : undefined),
};

export function scrubBreadcrumb(breadcrumb: Breadcrumb): Breadcrumb {
  const scrubbed: Breadcrumb = { ...breadcrumb };
  if (typeof scrubbed.message === 'string') scrubbed.message = redactText(scrubbed.message);
  if (scrubbed.data) {
    const data: Record<string, unknown> = {};
    for (const [key, keep] of Object.entries(keptData)) {
      const value = keep(scrubbed.data[key]);
      if (value !== undefined) data[key] = value;
    }
    scrubbed.data = data;
  }
  return scrubbed;
}

export function scrubEvent(event: ErrorEvent): ErrorEvent {
  const scrubbed: ErrorEvent = { ...event };
  if (typeof scrubbed.message === 'string') scrubbed.message = redactText(scrubbed.message);
  if (scrubbed.logentry?.message) {
    scrubbed.logentry = { message: redactText(scrubbed.logentry.message) };
  }
  if (scrubbed.exception?.values) {
    scrubbed.exception = {
      values: scrubbed.exception.values.map((exception) =>
        typeof exception.value === 'string' ? { ...exception, value: redactText(exception.value) } : exception,
      ),
    };
  }
  if (scrubbed.request) {
    scrubbed.request = scrubbed.request.url ? { url: scrubUrl(scrubbed.request.url) } : {};
  }
  scrubbed.breadcrumbs = scrubbed.breadcrumbs?.map(scrubBreadcrumb);
  delete scrubbed.user;
  delete scrubbed.extra;
  return scrubbed;
}
