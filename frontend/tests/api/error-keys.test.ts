import { expect, it } from 'vitest';
import { ApiError, errorMessageKey } from '../../src/api';

const apiError = (code: string, status = 400) => new ApiError({ code, status, message: 'm' });

it.each<[string, unknown, string]>([
  ['a network failure', apiError('NETWORK_ERROR', 0), 'error.network'],
  ['a known service code', apiError('TICKET_CLOSED'), 'error.TICKET_CLOSED'],
  ['a client-made code with a key', apiError('AUTH_TOKEN_MISSING', 401), 'error.AUTH_TOKEN_MISSING'],
  ['an unknown service code', apiError('SOMETHING_NEW'), 'error.unknown'],
  ['a code made from the status', apiError('HTTP_ 502', 502), 'error.unknown'],
  ['a code naming an inherited property', apiError('constructor'), 'error.unknown'],
  ['a back-end command failure', 'tunnel busy', 'error.unknown'],
  ['a plain error', new Error('NETWORK_ERROR'), 'error.unknown'],
  ['an error-like object with a code', { name: 'ApiError', code: 'TICKET_CLOSED' }, 'error.unknown'],
])('maps %s', (_, error, key) => {
  expect(errorMessageKey(error)).toBe(key);
});

it.each<[string, boolean]>([
  ['AUTH_TOKEN_EXPIRED', true],
  ['AUTH_TOKEN_INVALID', true],
  ['AUTH_REFRESH_REUSED', true],
  ['AUTH_OTP_INVALID', false],
  ['NETWORK_ERROR', false],
])('%s is an auth failure: %s', (code, expected) => {
  expect(apiError(code).isAuthFailure).toBe(expected);
});
