import { isRecord } from '../util/is-record';

/** Every failure of an account-service request. */
export class ApiError extends Error {
  readonly code: string;
  readonly status: number;
  readonly requestId?: string;
  readonly details?: unknown;

  constructor(fields: { code: string; status: number; message: string; requestId?: string; details?: unknown }) {
    super(fields.message);
    this.name = 'ApiError';
    this.code = fields.code;
    this.status = fields.status;
    if (fields.requestId !== undefined) this.requestId = fields.requestId;
    if (fields.details !== undefined) this.details = fields.details;
  }

  get isAuthFailure(): boolean {
    return this.code.startsWith('AUTH_TOKEN_') || this.code === 'AUTH_REFRESH_REUSED';
  }
}

export const networkError = (message: string) => new ApiError({ code: 'NETWORK_ERROR', status: 0, message });
export const notSignedIn = () => new ApiError({ code: 'AUTH_TOKEN_MISSING', status: 401, message: 'not signed in' });

const record = (value: unknown) => (isRecord(value) ? value : undefined);

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);

/** The error of an answer with status `status`, body `body` (undefined when it had none). */
export function apiErrorFromAnswer(status: number, body: unknown, requestIdHeader?: string | null): ApiError {
  const error = record(record(body)?.error);
  const meta = record(record(body)?.meta);
  return new ApiError({
    code: text(error?.code) ?? `HTTP_ ${status}`,
    status,
    message: text(error?.message_en) ?? text(error?.message) ?? `HTTP ${status}`,
    requestId: text(meta?.request_id) ?? text(requestIdHeader),
    details: error?.details,
  });
}
