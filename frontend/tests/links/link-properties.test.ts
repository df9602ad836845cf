// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  NodeUriError,
  buildNodeConfig,
  nodeFromEntry,
  parseWireGuardUri,
  parseXrayOutbound,
  writeWgQuick,
} from '../../src/links';
import { trimSpace } from '../../src/links/read-link';
import type { SplitSettings } from '../../src/settings';
import { randomSource, randomWireGuardLink, randomXrayLink } from './random-links';

const split: SplitSettings = { mode: 'allow', apps: ['C:\\A\\b.exe'], excludedIps: ['10.0.0.0/8'] };
const parsers: [string, (link: string) => unknown][] = [
  ['parseWireGuardUri', parseWireGuardUri],
  ['parseXrayOutbound', parseXrayOutbound],
  ['buildNodeConfig', (link) => buildNodeConfig(link, '')],
  ['nodeFromEntry', (link) => nodeFromEntry({ id: 7, name: '', protocol: 'x', uri: link }, split, 'proxy')],
];

/** What the back end's parser needs of a text, read as it reads it: one line per line feed, trimmed values. */
function shapeFaults(text: string): string[] {
  const faults: string[] = [];
  const seen = new Map<string, string>();
  for (const line of text.split('\n')) {
    if (line === '' || line === '[Interface]' || line === '[Peer]') continue;
    const match = /^(PrivateKey|Address|DNS|MTU|PublicKey|PresharedKey|AllowedIPs|Endpoint|PersistentKeepalive) = (.*)$/s.exec(line);
    if (!match) faults.push(`unexpected line ${JSON.stringify(line)}`);
    else if (seen.has(match[1])) faults.push(`${match[1]} twice`);
    else seen.set(match[1], match[2]);
  }
  for (const key of ['PrivateKey', 'Address', 'PublicKey', 'AllowedIPs', 'Endpoint']) {
    if (trimSpace(seen.get(key) ?? '') === '') faults.push(`${key} missing or blank`);
  }
  return faults;
}

describe('generated links', () => {
  it('fail only with NodeUriError, in every parser', () => {
    const faults: string[] = [];
    const accepted = new Map<string, number>();
    for (let seed = 1; seed <= 3000; seed++) {
      const random = randomSource(seed);
      const link = random.chance(0.5) ? randomWireGuardLink(random, random.chance(0.5)) : randomXrayLink(random);
      for (const [name, parse] of parsers) {
        try {
          parse(link);
          accepted.set(name, (accepted.get(name) ?? 0) + 1);
        } catch (error) {
          if (!(error instanceof NodeUriError)) faults.push(`${name}(${JSON.stringify(link)}): ${String(error)}`);
        }
      }
    }
    expect(faults.slice(0, 10)).toEqual([]);
    // Enough links get through for the property to say something.
    for (const [name] of parsers) expect(accepted.get(name) ?? 0, name).toBeGreaterThan(200);
  });

  it('become WireGuard texts of one value per line with every required value', () => {
    const faults: string[] = [];
    let written = 0;
    for (let seed = 1; seed <= 3000; seed++) {
      const link = randomWireGuardLink(randomSource(seed), false);
      let text: string;
      try {
        text = writeWgQuick(parseWireGuardUri(link));
      } catch {
        continue;
      }
      written++;
      const found = shapeFaults(text);
      if (found.length > 0) faults.push(`${JSON.stringify(link)}: ${found.join('; ')}`);
    }
    expect(faults.slice(0, 10)).toEqual([]);
    expect(written).toBeGreaterThan(500);
  });
});
