import { isMessageKey } from '../i18n/dictionaries';
import type { MessageKey } from '../i18n/en';
import { ApiError } from './api-error';

/** The dictionary key that describes an error to the customer. */
export function errorMessageKey(error: unknown): MessageKey {
  if (error instanceof ApiError) {
    if (error.code === 'NETWORK_ERROR') return 'error.network';
    const key = `error.${error.code}`;
    if (isMessageKey(key)) return key;
  }
  return 'error.unknown';
}
