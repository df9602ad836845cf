import { describe, expect, it } from 'vitest';
import { probeFailureReason } from '../../src/probing';

describe('probeFailureReason', () => {
  it.each<[string, unknown, string]>([
    ['a time-out of the measurement', 'timeout', 'timeout'],
    ['a time-out in any case', 'connect: operation TimeOut', 'timeout'],
    ['an error object', new Error('dial tcp: i/o timeout'), 'timeout'],
    ['a refused connection', 'proxy: socks connect: connection refused', 'refused'],
    ['a reset connection', 'read: Connection Reset by peer', 'refused'],
    ['an early end of stream', 'tls handshake: unexpected eof', 'refused'],
    ['the text after the last ": "', 'could not reserve a port: address in use', 'address in use'],
    ['a long tail, cut to 40 characters', `spawn: ${'x'.repeat(50)}`, 'x'.repeat(40)],
    ['a text with no ": ", whole', 'measurement config has no socks inbound', 'measurement config has no socks inbound'],
    ['characters outside the basic plane, never split', `e: ${'\u{1F600}'.repeat(41)}`, '\u{1F600}'.repeat(40)],
    ['an empty tail', 'xray: ', 'failed'],
    ['nothing', undefined, 'failed'],
    ['null', null, 'failed'],
  ])('%s', (_, failure, reason) => {
    expect(probeFailureReason(failure)).toBe(reason);
  });
});
