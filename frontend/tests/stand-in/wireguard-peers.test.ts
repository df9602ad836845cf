// @vitest-environment node
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandIn, type StandIn, type StandInWireGuardPeer } from '../../stand-in/index.mjs';
import { clientOf, startSignedIn } from './client';
import { wireGuardKeys } from './wireguard-keys';

const peerKeys = wireGuardKeys();
const clientKeys = wireGuardKeys();
const peers = [
  // tunnelAddress is the rig's own field, which the stand-in leaves alone.
  { name: 'Rig peer', type: 'direct', host: '127.0.0.1', port: 40101, publicKey: peerKeys.publicKey,
    clientPrivateKey: clientKeys.privateKey, clientAddress: '10.77.0.2/32', tunnelAddress: '10.77.0.1' },
  { name: 'Dead end', type: 'relay', host: '127.0.0.1', port: 40102, description: 'Nothing answers here' },
  { name: 'IPv6 peer', type: 'direct', host: '::1', port: 40103, transport: 'udp', publicKey: peerKeys.publicKey,
    clientPrivateKey: clientKeys.privateKey, clientAddress: '10.77.0.3/32' },
] as StandInWireGuardPeer[];

let dataDir: string;
let standIn: StandIn;
let client: ReturnType<typeof clientOf>;
let token: string;

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'stand-in-peers-'));
  ({ standIn, client, token } = await startSignedIn({ dataDir, wireGuardPeers: peers }));
}, 30_000);
afterAll(async () => {
  await standIn?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

const config = async (tunnel: number) =>
  (await client.call('GET', `/services/101/connections/201/config?location=1&tunnel=${tunnel}&mtu=1280`, { token })).json.data.config as string;
const line = (text: string, key: string) => new RegExp(`^${key} = (.*)$`, 'm').exec(text)?.[1];

describe('the demo WireGuard connection with the peers given', () => {
  it('has exactly those tunnels, in order from 301, with no key in the connection list', async () => {
    const connections = (await client.call('GET', '/services/101/connections', { token })).json.data.connections;
    expect(connections[0].tunnels).toEqual([
      { id: 301, name: 'Rig peer', type: 'direct', host: '127.0.0.1', port: 40101, transport: 'udp' },
      { id: 302, name: 'Dead end', type: 'relay', host: '127.0.0.1', port: 40102, transport: 'udp', description: 'Nothing answers here' },
      { id: 303, name: 'IPv6 peer', type: 'direct', host: '::1', port: 40103, transport: 'udp' },
    ]);
  });

  it('hands out a peer tunnel with the peer key and the client key and address it accepts', async () => {
    expect(await config(301)).toBe(
      [
        '[Interface]',
        `PrivateKey = ${clientKeys.privateKey}`,
        'Address = 10.77.0.2/32',
        'DNS = 10.66.0.1',
        'MTU = 1280',
        '',
        '[Peer]',
        `PublicKey = ${peerKeys.publicKey}`,
        'AllowedIPs = 0.0.0.0/0, ::/0',
        'Endpoint = 127.0.0.1:40101',
        'PersistentKeepalive = 25',
        '',
      ].join('\n'),
    );
    expect(line(await config(303), 'Endpoint')).toBe('[::1]:40103');
  });

  it('gives a tunnel without a peer key keys made up for each request', async () => {
    const [first, second] = [await config(302), await config(302)];
    expect(line(first, 'Endpoint')).toBe('127.0.0.1:40102');
    for (const key of ['PrivateKey', 'PublicKey']) {
      expect(line(first, key)).toMatch(/^[A-Za-z0-9+/]{43}=$/);
      expect(line(first, key)).not.toBe(line(second, key));
    }
    expect([line(first, 'PrivateKey'), line(first, 'PublicKey')]).not.toContain(peerKeys.publicKey);
    expect(line(first, 'PrivateKey')).not.toBe(clientKeys.privateKey);
  });

  it('keeps no peer key in the data file, and without peers the next start has the loopback tunnels again', async () => {
    await standIn.stop();
    const text = readFileSync(join(dataDir, 'state.json'), 'utf8');
    expect(text).not.toContain(clientKeys.privateKey);
    expect(text).not.toContain(peerKeys.publicKey);

    standIn = await startStandIn({ dataDir });
    client = clientOf(standIn);
    const connections = (await client.call('GET', '/services/101/connections', { token })).json.data.connections;
    expect(connections[0].tunnels.map((t: { id: number; name: string }) => [t.id, t.name])).toEqual([[301, 'Direct'], [302, 'Relay']]);
  }, 30_000);
});

describe('a wrong wireGuardPeers option', () => {
  const good = peers[0];
  it.each<[string, unknown, RegExp]>([
    ['not a list', good, /wireGuardPeers must be a list/],
    ['no host', [{ ...good, host: '' }], /wireGuardPeers\[0\]: host is required/],
    ['an unknown type', [peers[1], { ...good, type: 'bridge' }], /wireGuardPeers\[1\]: type must be one of direct, relay/],
    ['a port out of range', [{ ...good, port: 70000 }], /wireGuardPeers\[0\]: port/],
    ['a public key that is no key', [{ ...good, publicKey: 'c2hvcnQ=' }], /wireGuardPeers\[0\]: publicKey must be a WireGuard key/],
    ['a public key without the client key', [{ ...good, clientPrivateKey: undefined }], /wireGuardPeers\[0\]: clientPrivateKey must be/],
    ['a public key without the client address', [{ ...good, clientAddress: '' }], /wireGuardPeers\[0\]: clientAddress is required/],
  ])('with %s stops the start with a message naming the fault and no key', async (_, wireGuardPeers, message) => {
    const failure = startStandIn({ wireGuardPeers: wireGuardPeers as StandInWireGuardPeer[] });
    await expect(failure).rejects.toThrow(message);
    await expect(failure).rejects.not.toThrow(clientKeys.privateKey);
  });
});
