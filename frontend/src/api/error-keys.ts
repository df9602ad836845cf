import { en, type MessageKey } from '../i18n/en';
import { ApiError } from './api-error';

/** The dictionary key that describes an error to the customer. */
export function errorMessageKey(error: unknown): MessageKey {
  if (error instanceof ApiError) {
    if (error.code === 'NETWORK_ERROR') return 'error.network';
    const key = `error.${error.code}`;
    if (Object.prototype.hasOwnProperty.call(en, key)) return key as MessageKey;
  }
  return 'error.unknown';
}
