// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseUri } from '../../src/links/uri';
import { awkward, randomSource } from './random-links';

// Node's URL class follows the URL standard, which the embedded engine's own
// class does not for these schemes: the page's reader must agree with Node's.
function standard(text: string) {
  try {
    const url = new URL(text);
    return {
      scheme: url.protocol.slice(0, -1),
      username: url.username,
      password: url.password,
      hostname: url.hostname,
      port: url.port,
      query: url.search.replace(/^\?/, ''),
      fragment: url.hash.replace(/^#/, ''),
    };
  } catch {
    return null;
  }
}

const hosts = ['example.com', 'Example.COM', '127.0.0.1', '[::1]', '[2001:DB8:0:0:1:0:0:1]', '[::ffff:1.2.3.4]',
  '[1:2:3:4:5:6:7:8]', '[1::]', '[::1.2.3.400]', '[1:2]', '[1:0:0:2:0:0:0:3]', '[0:0:1:0:0:1:0:0]', '[::]',
  '[1:2:3:4:5:6:7:8:9]', '[:1]', '[1:::2]', '[::01.2.3.4]', '[1.2.3.4]', '[::1', 'a b', 'h%41st', 'hôst', '',
  'a]b', '[::1]x', 'h:1:2'];

function randomLink(seed: number): string {
  const random = randomSource(seed);
  const piece = (max: number) => random.text(awkward, max);
  let link = `${random.pick(['vless', 'VLESS', 'trojan', 'ss', 'wg', 'wireguard', 'x-y.z+1', '1bad', ''])}:`;
  if (random.chance(0.9)) link += '//';
  if (random.chance(0.7)) link += `${piece(8)}${random.chance(0.3) ? `:${piece(4)}` : ''}@`;
  if (random.chance(0.1)) link += '@';
  link += random.chance(0.8) ? random.pick(hosts) : piece(6);
  if (random.chance(0.8)) link += `:${random.pick(['443', '0', '65535', '65536', '08', '', 'x', piece(3)])}`;
  if (random.chance(0.2)) link += `/${piece(5)}`;
  if (random.chance(0.8)) link += `?${piece(12)}`;
  if (random.chance(0.4)) link += `#${piece(6)}`;
  return random.chance(0.1) ? ` ${link}\t ` : link;
}

describe('parseUri', () => {
  it.each([
    ['vless://id@host:443?type=ws#name', { username: 'id', hostname: 'host', port: '443', query: 'type=ws', fragment: 'name' }],
    ['wg://a b@[0:0::1]:0009?k=a b+c', { username: 'a%20b', hostname: '[::1]', port: '9', query: 'k=a%20b+c' }],
    ['ss://u:p:q@h:1', { username: 'u', password: 'p%3Aq', hostname: 'h' }],
    ['trojan://a@b@h:1', { username: 'a%40b', hostname: 'h' }],
    ['vless:opaque?x=1', { hostname: '', port: '', query: 'x=1' }],
  ])('%s', (text, parts) => {
    expect(parseUri(text)).toMatchObject(parts);
  });

  it('agrees with the URL standard on generated links', () => {
    const disagreements: string[] = [];
    let parsed = 0;
    for (let seed = 1; seed <= 5000; seed++) {
      const link = randomLink(seed);
      const expected = standard(link);
      if (expected) parsed++;
      if (JSON.stringify(parseUri(link)) !== JSON.stringify(expected)) disagreements.push(JSON.stringify(link));
    }
    expect(disagreements.slice(0, 10)).toEqual([]);
    expect(parsed).toBeGreaterThan(1500);
  });
});
