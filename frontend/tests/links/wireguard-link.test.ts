import { describe, expect, it } from 'vitest';
import { NodeUriError, parseWireGuardUri, writeWgQuick } from '../../src/links';
import fixtures from '../fixtures/wireguard-links.json';

const key = 'ZNulaYRxJyt7fCh3t8n9CVXvXuZ051e3F2y0xqRcon4=';
const peer = 'GQ+jS2tF4tsQy5UIi47aYGe/KJnZut0PVqLpzK03VNo=';
const good = `wg://${key}@127.0.0.1:9?publickey=${peer}&address=10.8.0.2/32`;

describe('WireGuard links to configuration text', () => {
  it.each(fixtures)('$name', ({ link, text }) => {
    expect(writeWgQuick(parseWireGuardUri(link))).toBe(text);
  });

  it('reads every value of a full link', () => {
    expect(parseWireGuardUri(fixtures[0].link)).toEqual({
      privateKey: 'p7xZvdlNp9/lR13+4ggqFB+pnOS3wR3QFOYHF1qJgdc=',
      address: ['10.8.0.2/32', 'fd00::2/128'],
      dns: ['9.9.9.9', '149.112.112.112'],
      publicKey: peer,
      endpoint: '127.0.0.1:9',
      presharedKey: 'Vi7FieKDV/ZeoMKzEEGyd2aJ4sNL+QqZEBC6CAumsPU=',
      mtu: 1380,
      keepAlive: 25,
      allowedIPs: ['0.0.0.0/0', '::/0'],
    });
  });

  it('leaves out what a link does not set', () => {
    expect(parseWireGuardUri(`${good}&allowedips=10.0.0.0/8&mtu=-5&keepalive=1e999`)).toMatchObject({
      dns: [],
      presharedKey: null,
      mtu: null,
      keepAlive: null,
    });
  });
});

describe('WireGuard links that cannot be used', () => {
  it.each([
    ['no scheme', 'just text', 'not a URI'],
    ['an empty link', '   ', 'not a URI'],
    ['a user part that cannot be percent-decoded', `wg://%zz@127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32`, 'not a URI'],
    ['another scheme', `vless://${key}@127.0.0.1:9`, 'not a wireguard URI ("vless")'],
    ['no private key', `wg://127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32`, 'wireguard URI has no private key'],
    ['a private key of white space', `wg://%20%C2%A0@127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32`, 'wireguard URI has no private key'],
    ['no peer key', `wg://${key}@127.0.0.1:9?address=10.0.0.2/32`, 'wireguard URI has no peer public key'],
    ['a peer key of white space', `wg://${key}@127.0.0.1:9?publickey=%E3%80%80&address=10.0.0.2/32`, 'wireguard URI has no peer public key'],
    ['no address', `wg://${key}@127.0.0.1:9?publickey=${peer}`, 'wireguard URI has no interface address'],
    ['an address list of blanks and commas', `wg://${key}@127.0.0.1:9?publickey=${peer}&address=%20,,`, 'wireguard URI has no interface address'],
    ['no port', `wg://${key}@127.0.0.1?publickey=${peer}&address=10.0.0.2/32`, 'wireguard URI has no endpoint'],
    ['port 0', `wg://${key}@127.0.0.1:0?publickey=${peer}&address=10.0.0.2/32`, 'wireguard URI has no endpoint'],
  ])('%s', (_, link, message) => {
    expect(() => parseWireGuardUri(link)).toThrow(new NodeUriError(message));
  });
});

describe('values that would add lines or hidden characters to the configuration text', () => {
  it.each([
    ['an escape in the private key', `wg://abc%1B%5B2J@127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32`],
    ['a tab in the peer key', `${good}&publickey=abc%09`],
    ['a DEL in the preshared key', `${good}&presharedkey=abc%7F`],
    ['a C1 control (next line) in the DNS servers', `${good}&dns=1.1.1.1%C2%85`],
    ['a line separator in an address', `${good}&address=10.0.0.2/32%E2%80%A8`],
    ['a paragraph separator in the allowed ranges', `${good}&allowedips=0.0.0.0/0%E2%80%A9`],
    ['a line feed in the private key', `wg://abc%0AEndpoint%3D1.2.3.4:1@127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32`],
    ['a carriage return in the peer key', `${good}&publickey=abc%0D`],
    ['a line feed in an address', `${good}&address=10.0.0.2/32%0A[Peer]`],
    ['a NUL in the DNS servers', `${good}&dns=1.1.1.1%00`],
    ['a line feed in a parameter the link does not use', `${good}&note=a%0Ab`],
  ])('%s: refused', (_, link) => {
    expect(() => parseWireGuardUri(link)).toThrow(new NodeUriError('not a URI'));
  });
});
