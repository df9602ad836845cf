// The tunnels every WireGuard connection offers, one through each peer, and
// the configuration text the service hands out for one of them. By default the
// tunnels point at loopback ports where nothing answers, with keys made up per
// request; given real peers (`wireGuardPeers`), a peer's tunnel carries that
// peer's public key and the client key and address it accepts, so a probe
// through it really handshakes.
import { generateKeyPairSync } from 'node:crypto';

const types = ['direct', 'relay'];

const loopbackPeers = [
  { name: 'Direct', type: 'direct', host: '127.0.0.1', port: 51820 },
  { name: 'Relay', type: 'relay', host: '127.0.0.1', port: 51821, description: 'Through a relay' },
];

function throwAwayKeys() {
  const { privateKey, publicKey } = generateKeyPairSync('x25519');
  const raw = (key, type) => key.export({ format: 'der', type }).subarray(-32).toString('base64');
  return { privateKey: raw(privateKey, 'pkcs8'), publicKey: raw(publicKey, 'spki') };
}

const isKey = (value) => typeof value === 'string' && Buffer.from(value, 'base64').toString('base64') === value &&
  Buffer.from(value, 'base64').length === 32;
const isText = (value) => typeof value === 'string' && value.trim() !== '';

/** Checks the `wireGuardPeers` option (other fields are the caller's own); throws an Error naming the entry and field at fault. */
export function checkPeers(peers) {
  if (!Array.isArray(peers)) throw new Error('wireGuardPeers must be a list of peers');
  peers.forEach((peer, index) => {
    const fault = (what) => new Error(`wireGuardPeers[${index}]: ${what}`);
    if (peer === null || typeof peer !== 'object') throw fault('must be an object');
    for (const field of ['name', 'host']) if (!isText(peer[field])) throw fault(`${field} is required`);
    if (!types.includes(peer.type)) throw fault(`type must be one of ${types.join(', ')}`);
    if (!Number.isInteger(peer.port) || peer.port < 1 || peer.port > 65535) throw fault('port must be a port number');
    for (const field of ['transport', 'description']) {
      if (peer[field] !== undefined && typeof peer[field] !== 'string') throw fault(`${field} must be text`);
    }
    if (peer.publicKey === undefined) return;
    for (const field of ['publicKey', 'clientPrivateKey']) {
      if (!isKey(peer[field])) throw fault(`${field} must be a WireGuard key (32 bytes in base64)`);
    }
    if (!isText(peer.clientAddress)) throw fault('clientAddress is required with a publicKey');
  });
  return peers;
}

/**
 * The tunnel records for `peers` (already checked), in order and without ids:
 * each connection numbers its copies (customer-data.mjs). `peer` never leaves the service.
 */
export function tunnelsOf(peers = loopbackPeers) {
  return peers.map((peer) => ({
    name: peer.name,
    type: peer.type,
    host: peer.host,
    port: peer.port,
    transport: peer.transport ?? 'udp',
    ...(peer.description === undefined ? {} : { description: peer.description }),
    peer: peer.publicKey === undefined ? null
      : { publicKey: peer.publicKey, clientPrivateKey: peer.clientPrivateKey, clientAddress: peer.clientAddress },
  }));
}

export const publicTunnel = ({ peer: _, ...tunnel }) => tunnel;

// The prober sends its echo test through the tunnel, so everything is routed into it.
export function wireGuardConfig(tunnel, mtu) {
  const keys = tunnel.peer ?? {
    clientPrivateKey: throwAwayKeys().privateKey,
    clientAddress: '10.66.0.2/32',
    publicKey: throwAwayKeys().publicKey,
  };
  const host = tunnel.host.includes(':') ? `[${tunnel.host}]` : tunnel.host;
  return [
    '[Interface]',
    `PrivateKey = ${keys.clientPrivateKey}`,
    `Address = ${keys.clientAddress}`,
    'DNS = 10.66.0.1',
    ...(mtu ? [`MTU = ${mtu}`] : []),
    '',
    '[Peer]',
    `PublicKey = ${keys.publicKey}`,
    'AllowedIPs = 0.0.0.0/0, ::/0',
    `Endpoint = ${host}:${tunnel.port}`,
    'PersistentKeepalive = 25',
    '',
  ].join('\n');
}
