// How long the link readers take on long and hostile links: each family of
// input at growing lengths up to the cap and past it, through every reader.
// Prints each figure and, last, the slowest input with its time.
// Run with: npm run bench:links
import { buildNodeConfig, parseWireGuardUri, parseXrayOutbound } from '../src/links';
import { maxLinkLength } from '../src/links/read-link';

const uuid = 'b831381d-6324-4d53-ad4f-8cda48b30811';
const families: [string, (n: number) => string][] = [
  ['spaces in a query value', (n) => `vless://${uuid}@h:1?path=/a${' '.repeat(n)}b`],
  ['ideographic spaces around the link', (n) => `${'\u3000'.repeat(n / 2)}vless://${uuid}@h:1${'\u3000'.repeat(n / 2)}`],
  ['"1:" groups inside brackets', (n) => `vless://${uuid}@[${'1:'.repeat(n / 2)}]:1`],
  ['":" in the host', (n) => `vless://${uuid}@h${':'.repeat(n)}1`],
  ['percent escapes in a value', (n) => `vless://${uuid}@h:1?path=${'%41'.repeat(n / 3)}`],
  ['parameters', (n) => `vless://${uuid}@h:1?${'a=b&'.repeat(n / 4)}`],
  ['WireGuard address list', (n) => `wg://k@h:1?publickey=p&address=${'1.2.3.4/32,'.repeat(n / 11)}`],
];
const readers: [string, (link: string) => unknown][] = [
  ['parseWireGuardUri', parseWireGuardUri],
  ['parseXrayOutbound', parseXrayOutbound],
  ['buildNodeConfig', (link) => buildNodeConfig(link, '')],
];

/** The median of a few runs, in milliseconds. */
function time(read: (link: string) => unknown, link: string): number {
  const runs: number[] = [];
  for (let run = 0; run < 5; run++) {
    const start = performance.now();
    try {
      read(link);
    } catch {
      // refusing is an answer too; its cost is what is measured
    }
    runs.push(performance.now() - start);
  }
  return runs.sort((a, b) => a - b)[2];
}

const lengths = [1024, 4096, maxLinkLength - 64, maxLinkLength * 8];
let slowest = { what: '', ms: -1 };
console.log(`link readers (cap ${maxLinkLength} characters), median of 5 runs in ms`);
console.log(['input'.padEnd(36), ...lengths.map((length) => String(length).padStart(9))].join(''));
for (const [family, build] of families) {
  const row = lengths.map((length) => {
    const link = build(length);
    const ms = Math.max(...readers.map(([, read]) => time(read, link)));
    const worst = readers.reduce((a, b) => (time(a[1], link) >= time(b[1], link) ? a : b))[0];
    if (ms > slowest.ms) slowest = { what: `${family}, ${link.length} characters, ${worst}`, ms };
    return ms.toFixed(2).padStart(9);
  });
  console.log([family.padEnd(36), ...row].join(''));
}
console.log(`slowest: ${slowest.what}: ${slowest.ms.toFixed(2)} ms`);
