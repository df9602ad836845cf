import { NodeUriError } from './node-uri-error';
import { parameterMap, readLink, trimSpace } from './read-link';

/** A `wg:` or `wireguard:` link read into the values of a WireGuard configuration. */
export interface WireGuardLink {
  privateKey: string;
  address: string[];
  dns: string[];
  publicKey: string;
  endpoint: string;
  presharedKey: string | null;
  mtu: number | null;
  keepAlive: number | null;
  allowedIPs: string[];
}

const allTraffic = ['0.0.0.0/0', '::/0'];
const defaultDns = ['1.1.1.1', '8.8.8.8'];

// The back end trims every value and refuses a text whose key is then empty.
const isBlank = (value: string) => trimSpace(value) === '';

const splitList = (value: string) =>
  value
    .split(',')
    .map(trimSpace)
    .filter((entry) => entry !== '');

function positiveNumber(value: string): number | null {
  const number = Number(value);
  return value !== '' && Number.isFinite(number) && number > 0 ? number : null;
}

export function parseWireGuardUri(text: string): WireGuardLink {
  const link = readLink(text);
  if (link.scheme !== 'wireguard' && link.scheme !== 'wg') {
    throw new NodeUriError(`not a wireguard URI ("${link.scheme}")`);
  }
  const privateKey = link.userPart;
  if (isBlank(privateKey)) throw new NodeUriError('wireguard URI has no private key');

  // public_key, publicKey and public-key are one parameter
  const query = parameterMap(link, (name) => name.toLowerCase().replace(/[-_]/g, ''));
  const first = (...names: string[]) => names.map((name) => query.get(name)).find((value) => value) ?? '';

  const publicKey = first('publickey');
  if (isBlank(publicKey)) throw new NodeUriError('wireguard URI has no peer public key');
  const address = splitList(first('address', 'ip'));
  if (address.length === 0) throw new NodeUriError('wireguard URI has no interface address');
  if (link.host === '' || link.port === null) throw new NodeUriError('wireguard URI has no endpoint');

  const listed = splitList(first('allowedips'));
  const allowedIPs = listed.length > 0 ? listed : [...allTraffic];
  const dnsListed = splitList(first('dns'));
  const routesAll = allowedIPs.some((range) => allTraffic.includes(range));
  return {
    privateKey,
    address,
    dns: dnsListed.length > 0 ? dnsListed : routesAll ? [...defaultDns] : [],
    publicKey,
    endpoint: `${link.host}:${link.port}`,
    presharedKey: first('presharedkey') || null,
    mtu: positiveNumber(first('mtu')),
    keepAlive: positiveNumber(first('keepalive', 'persistentkeepalive')),
    allowedIPs,
  };
}

/** The configuration text the tunnel engine parses. */
export function writeWgQuick(link: WireGuardLink): string {
  const lines = ['[Interface]', `PrivateKey = ${link.privateKey}`, `Address = ${link.address.join(', ')}`];
  if (link.dns.length > 0) lines.push(`DNS = ${link.dns.join(', ')}`);
  if (link.mtu !== null) lines.push(`MTU = ${link.mtu}`);
  lines.push('', '[Peer]', `PublicKey = ${link.publicKey}`);
  if (link.presharedKey) lines.push(`PresharedKey = ${link.presharedKey}`);
  lines.push(`AllowedIPs = ${link.allowedIPs.join(', ')}`, `Endpoint = ${link.endpoint}`);
  if (link.keepAlive !== null) lines.push(`PersistentKeepalive = ${link.keepAlive}`);
  return lines.join('\n');
}
