import type { ReportTags } from './error-reports';

// The page may fail from its first moment, but the error-reporting client
// starts only after the first paint, which needs none of it. Until then the
// page's reports wait here, and so do its uncaught errors and unhandled
// rejections, which the client catches by itself once it runs.

type Reporter = (error: unknown, tags: ReportTags) => void;

// Enough for any start that goes wrong; a page failing in a loop before the
// client runs does not grow without end.
const waitingLimit = 50;
const waiting: { error: unknown; tags: ReportTags }[] = [];
let reporter: Reporter | undefined;

function hold(error: unknown, tags: ReportTags): void {
  if (waiting.length < waitingLimit) waiting.push({ error, tags });
}

const onError = (event: ErrorEvent) => reportAppError(event.error ?? event.message);
const onRejection = (event: PromiseRejectionEvent) => reportAppError(event.reason);

/** Keeps the page's uncaught failures until the client starts; called first thing. */
export function holdEarlyErrors(): void {
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onRejection);
}

/** Reports a failure for the provider's staff; never throws. */
export function reportAppError(error: unknown, tags: ReportTags = {}): void {
  try {
    if (reporter) reporter(error, tags);
    else hold(error, tags);
  } catch {
    // telemetry never changes what the page does
  }
}

/** Hands the reports to the started client: those waiting first, in order, then every later one. */
export function attachReporter(next: Reporter): void {
  window.removeEventListener('error', onError);
  window.removeEventListener('unhandledrejection', onRejection);
  reporter = next;
  for (const { error, tags } of waiting.splice(0)) reportAppError(error, tags);
}
