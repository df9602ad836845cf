/** A small seeded generator, so that a failing case can be run again. */
export function randomSource(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (below: number) => Math.floor(next() * below);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)];
  const chance = (p: number) => next() < p;
  const text = (alphabet: readonly string[], maxLength: number) =>
    Array.from({ length: int(maxLength + 1) }, () => pick(alphabet)).join('');
  return { int, pick, chance, text };
}

export type RandomSource = ReturnType<typeof randomSource>;

/** Characters that the link readers treat specially, and some that they must merely carry. */
export const awkward = [
  ...'aZ09+/=-_.~:;@?#&%[]!$\'()*,|^`{}<>" \\',
  '\t', '\n', '\r', '\0', '\u0085', '\u00a0', '\u2028', '\ufeff',
  'é', '€', 'ش', '😀', '\ud800', '%0A', '%0D', '%00', '%20', '%zz', '%E2%82%AC', '%C3', '%2F', '%3D', '%2B',
];

const base64 = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'];

export function wireGuardKey(random: RandomSource): string {
  return `${Array.from({ length: 42 }, () => random.pick(base64)).join('')}${random.pick([...'AEIMQUYcgkosw048'])}=`;
}

function encodeSometimes(random: RandomSource, text: string): string {
  if (random.chance(0.5)) return text;
  try {
    return encodeURIComponent(text);
  } catch {
    return text; // a lone surrogate: carried as it is
  }
}

function parameters(random: RandomSource, names: readonly string[], values: readonly string[]): string {
  const count = random.int(7);
  const pairs = Array.from({ length: count }, () => {
    const name = random.chance(0.9) ? random.pick(names) : random.text(awkward, 4);
    const value = random.chance(0.85) ? random.pick(values) : random.text(awkward, 10);
    return random.chance(0.05) ? name : `${encodeSometimes(random, name)}=${encodeSometimes(random, value)}`;
  });
  return pairs.length > 0 || random.chance(0.5) ? `?${pairs.join('&')}` : '';
}

const loopbackHosts = ['127.0.0.1', '[::1]', 'localhost', '[0:0:0:0:0:0:0:1]'];
const odd = ['hôst', 'a b', '', '[::1'];
const someHost = (random: RandomSource) =>
  random.chance(0.8) ? random.pick([...loopbackHosts, 'example.com', '[2001:db8::1]']) : random.pick(odd);

const wireGuardNames = ['publickey', 'publicKey', 'public_key', 'Public-Key', 'address', 'ip', 'IP', 'allowedips',
  'allowed_ips', 'AllowedIPs', 'dns', 'DNS', 'presharedkey', 'preshared-key', 'mtu', 'MTU', 'keepalive',
  'persistentkeepalive', 'Persistent_Keepalive', 'other'];
const wireGuardValues = ['10.8.0.2/32', '10.8.0.2/32, fd00::2/128', ' , ', '0.0.0.0/0,::/0', '10.0.0.0/8', '1.1.1.1',
  '1420', '25', '0', '-1', '1e3', 'abc', '', ' ', '\u0085', '\u00a0x\u00a0'];

/**
 * A WireGuard link built from likely and unlikely pieces. With `loopback`
 * its endpoint stays on this machine, so the back end may probe it.
 */
export function randomWireGuardLink(random: RandomSource, loopback: boolean): string {
  const scheme = random.pick(['wg', 'wireguard', 'WG', 'WireGuard']);
  const user = random.chance(0.7) ? encodeURIComponent(wireGuardKey(random)) : random.text(awkward, 6);
  const host = loopback ? random.pick(loopbackHosts) : someHost(random);
  const port = loopback || random.chance(0.7) ? '9' : random.pick(['51820', '0', '', '70000', 'x']);
  const values = [...wireGuardValues, wireGuardKey(random), encodeURIComponent(wireGuardKey(random))];
  let query = parameters(random, wireGuardNames, values);
  if (random.chance(0.7)) query += `${query ? '&' : '?'}publickey=${wireGuardKey(random)}&address=${random.pick(wireGuardValues)}`;
  return `${scheme}://${user}@${host}${port ? `:${port}` : ''}${query}${random.chance(0.3) ? `#${random.text(awkward, 5)}` : ''}`;
}

const xrayNames = ['type', 'security', 'sni', 'host', 'fp', 'alpn', 'allowInsecure', 'pbk', 'sid', 'spx', 'path',
  'headerType', 'serviceName', 'mode', 'encryption', 'flow'];
const xrayValues = ['tcp', 'ws', 'grpc', 'httpupgrade', 'xhttp', 'splithttp', 'kcp', 'tls', 'reality', 'none', 'xtls',
  'multi', 'auto', 'h2,http/1.1', '1', '/path', 'example.com', 'chrome', 'xtls-rprx-vision', '', ' '];
const ssUsers = ['YWVzLTI1Ni1nY206cGE6c3M=', 'Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwPj9-dw', 'bm9jb2xvbg', '!!!', 'YWJjZ'];

/** A link for the Xray core, or of a scheme the program does not know. */
export function randomXrayLink(random: RandomSource): string {
  const scheme = random.chance(0.8) ? random.pick(['vless', 'trojan', 'ss', 'SS']) : random.pick(['vmess', 'http', 'wg']);
  const user = random.chance(0.3)
    ? random.text(awkward, 8)
    : scheme.toLowerCase() === 'ss'
      ? random.pick(ssUsers)
      : 'b831381d-6324-4d53-ad4f-8cda48b30811';
  const port = random.chance(0.8) ? '443' : random.pick(['1', '0', '', '65536']);
  const authority = `${random.chance(0.9) ? `${user}@` : ''}${someHost(random)}${port ? `:${port}` : ''}`;
  return `${scheme}:${random.chance(0.95) ? '//' : ''}${authority}${parameters(random, xrayNames, xrayValues)}${
    random.chance(0.3) ? `#${random.text(awkward, 5)}` : ''}`;
}
