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
import { maxLinkLength, trimSpace } from '../../src/links/read-link';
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

const controlCharacter = /[\0-\x1f\x7f-\x9f\u2028\u2029]/;

/** Every text in a parser's output that holds a control character; a WireGuard text is read line by line. */
function controlFaults(output: unknown, where = ''): string[] {
  if (typeof output === 'string') {
    const lines = output.startsWith('[Interface]\n') ? output.split('\n') : [output];
    return lines.some((line) => controlCharacter.test(line)) ? [`${where}: ${JSON.stringify(output)}`] : [];
  }
  if (output === null || typeof output !== 'object') return [];
  return Object.entries(output).flatMap(([key, value]) => controlFaults(value, `${where}.${key}`));
}

/** Runs every parser on a link; what fails other than with NodeUriError, or puts out a control character. */
function hostileFaults(link: string): string[] {
  const faults: string[] = [];
  const outputs: [string, (link: string) => unknown][] = [...parsers, ['writeWgQuick', (text) => writeWgQuick(parseWireGuardUri(text))]];
  for (const [name, parse] of outputs) {
    try {
      faults.push(...controlFaults(parse(link), name));
    } catch (error) {
      if (!(error instanceof NodeUriError)) faults.push(`${name}: ${String(error)}`);
    }
  }
  return faults;
}

const uuid = 'b831381d-6324-4d53-ad4f-8cda48b30811';
const wireGuard = (key: string, query: string) =>
  `wg://${key}@127.0.0.1:9?publickey=GQ%2BjS2tF4tsQy5UIi47aYGe%2FKJnZut0PVqLpzK03VNo%3D&address=10.0.0.2/32${query}`;

describe('hostile links', () => {
  // Long runs that once cost the square of their length; just inside the cap
  // they must be read (and the page's parser benchmark shows how fast).
  const near = maxLinkLength - 200;
  it.each([
    ['spaces in a query value', (n: number) => `vless://${uuid}@h:1?path=/a${' '.repeat(n)}b`],
    ['spaces around the link', (n: number) => `${' '.repeat(n / 2)}vless://${uuid}@h:1${'\u3000'.repeat(n / 2)}`],
    ['"1:" groups inside brackets', (n: number) => `vless://${uuid}@[${'1:'.repeat(n / 2)}]:1`],
    ['":" in the host', (n: number) => `vless://${uuid}@h${':'.repeat(n)}1`],
    ['controls before the scheme', (n: number) => `${'\u0001'.repeat(n)}vless://${uuid}@h:1`],
  ])('%s: read below the cap, refused above it', (_, build) => {
    expect(hostileFaults(build(near))).toEqual([]);
    const long = build(maxLinkLength * 5);
    for (const [name, parse] of parsers) {
      expect(() => parse(long), name).toThrow(new NodeUriError(`link longer than ${maxLinkLength} characters`));
    }
  });

  // Each encoding of a character no configuration may carry, in each place a
  // link's text reaches a configuration.
  const controls = ['%01', '%09', '%0B', '%1B', '%1F', '%7F', '%C2%80', '%C2%85', '%C2%9F', '%E2%80%A8', '%E2%80%A9'];
  const places: [string, (control: string) => string][] = [
    ['WireGuard private key', (c) => wireGuard(`k${c}ey`, '')],
    ['WireGuard preshared key', (c) => wireGuard('key', `&presharedkey=a${c}`)],
    ['WireGuard DNS', (c) => wireGuard('key', `&dns=1.1.1.1${c}`)],
    ['vless id', (c) => `vless://${uuid}${c}@h:1`],
    ['vless server name', (c) => `vless://${uuid}@h:1?security=tls&sni=a${c}b`],
    ['trojan password', (c) => `trojan://p${c}w@h:1?type=ws&path=/x`],
    ['node name', (c) => `trojan://pw@h:1#name${c}`],
  ];
  it.each(places)('%s: no control character gets through', (_, build) => {
    expect(controls.flatMap((control) => hostileFaults(build(control)))).toEqual([]);
  });

  it('random links with control characters spliced in', () => {
    const faults: string[] = [];
    for (let seed = 1; seed <= 1500; seed++) {
      const random = randomSource(seed);
      const link = random.chance(0.5) ? randomWireGuardLink(random, false) : randomXrayLink(random);
      const at = random.int(link.length + 1);
      faults.push(...hostileFaults(`${link.slice(0, at)}${random.pick(controls)}${link.slice(at)}`));
    }
    expect(faults.slice(0, 10)).toEqual([]);
  });
});
