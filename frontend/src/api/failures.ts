import { reportAppError } from '../telemetry';
import type { ApiError } from './api-error';
import { apiLog } from './api-log';

let lastFailure: string | null = null;

/** The last failed request: path, status, code and request id (for the sign-in screen). */
export function lastFailureLine(): string | null {
  return lastFailure;
}

/** Keeps and logs a failed answer (server and transport failures are also reported); gives the error back. */
export function recordFailure(path: string, error: ApiError): ApiError {
  lastFailure = `${path} \u2192 ${error.status} ${error.code}${error.requestId ? ` \u00b7 ${error.requestId}` : ''}`;
  apiLog(lastFailure);
  if (error.status === 0 || error.status >= 500) {
    reportAppError(error, { source: 'api', api_status: String(error.status), api_code: error.code });
  }
  return error;
}

export function resetFailures(): void {
  lastFailure = null;
}
