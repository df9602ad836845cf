export { ApiError } from './api-error';
export { apiBaseList, currentBase, isServiceOrigin } from './base-urls';
export { downloadAttachment } from './attachments';
export * from './endpoints';
export { errorMessageKey } from './error-keys';
export { lastFailureLine } from './failures';
export * from './queries';
export { refreshSession } from './refresh';
export { apiRequest, apiRequestWithMeta, type RequestOptions } from './request';
export {
  clearSession,
  ensureDeviceId,
  lastSignOutReason,
  onSessionChange,
  onSessionEnding,
  readSession,
  sessionFromTokenAnswer,
  storeSession,
  type Session,
} from './session';
