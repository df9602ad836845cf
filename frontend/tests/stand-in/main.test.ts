// @vitest-environment node
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { connect } from 'node:tls';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import type { StandIn } from '../../stand-in/index.mjs';
import { clientOf } from './client';
import { wireGuardKeys } from './wireguard-keys';

const main = fileURLToPath(new URL('../../stand-in/main.mjs', import.meta.url));
const folders: string[] = [];
afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

function folder() {
  const made = mkdtempSync(join(tmpdir(), 'stand-in-main-'));
  folders.push(made);
  return made;
}

/** Starts main.mjs; resolves with its ready line (or null when it exits first), its stderr so far and the way to stop it. */
function run(args: string[]) {
  const child = spawn(process.execPath, [main, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise<number | null>((resolve) => child.on('exit', (code) => resolve(code)));
  const ready = new Promise<{ baseUrls: string[]; caFile: string } | null>((resolve) => {
    createInterface({ input: child.stdout }).once('line', (line) => resolve(JSON.parse(line)));
    void exited.then(() => resolve(null));
  });
  return { ready, exited, stderr: () => stderr, stop: () => (child.kill('SIGTERM'), exited) };
}

describe('the stand-in run from the command line', () => {
  it('takes a data folder, the WireGuard peers and the cooldown, and writes its data when stopped', async () => {
    const dir = folder();
    const keys = { peer: wireGuardKeys(), client: wireGuardKeys() };
    const peersFile = join(dir, 'peers.json');
    writeFileSync(peersFile, JSON.stringify([{ name: 'Rig', type: 'direct', host: '127.0.0.1', port: 40201,
      publicKey: keys.peer.publicKey, clientPrivateKey: keys.client.privateKey, clientAddress: '10.77.0.2/32' }]));
    const dataDir = join(dir, 'data');
    const standIn = run(['--data', dataDir, '--wireguard-peers', peersFile, '--transfer-cooldown', '0']);
    const ready = await standIn.ready;
    expect(ready).toEqual({ baseUrls: [expect.stringMatching(/^https:\/\/127\.0\.0\.1:\d+\/api\/v2\/app$/), expect.any(String), expect.any(String)], caFile: join(dataDir, 'tls', 'ca.pem'), checkUrl: expect.stringMatching(/^https:\/\/127\.0\.0\.1:\d+\/generate_204$/) });

    const { call, signIn } = clientOf(ready as unknown as StandIn);
    const token = (await signIn()).access_token;
    const config = (await call('GET', '/services/101/connections/201/config?tunnel=301', { token })).json.data.config;
    expect(config).toContain(`PublicKey = ${keys.peer.publicKey}`);
    // Two moves in a row: no cooldown holds the second back.
    for (const [key, target] of [['a', 501], ['b', 601]] as const) {
      expect((await call('POST', '/services/101/transfer', { body: { target_server_id: target, request_key: key }, token })).status).toBe(200);
    }
    expect(await standIn.stop()).toBe(0);
    const saved = JSON.parse(readFileSync(join(dataDir, 'state.json'), 'utf8'));
    expect(saved.customers[1].services[0].location.id).toBe(601);
    expect(standIn.stderr()).not.toContain(keys.client.privateKey);
  }, 30_000);

  it.each([
    ['a peers file that is not JSON', (dir: string) => ['--wireguard-peers', write(dir, `[{"clientPrivateKey": "${wireGuardKeys().privateKey}"`)], /--wireguard-peers .*: not valid JSON/],
    ['a peers file that is missing', (dir: string) => ['--wireguard-peers', join(dir, 'none.json')], /--wireguard-peers .*: cannot be read \(ENOENT\)/],
    ['a cooldown that is no number', () => ['--transfer-cooldown', 'soon'], /transferCooldownS must be a number of seconds/],
    ['a certificate name that is no host name', () => ['--names', 'm1.pelvane.example,a;b'], /not a host name for the certificate: "a;b"/],
  ])('stops at once with a message for %s', async (_, args, message) => {
    const dir = folder();
    const standIn = run(args(dir));
    expect(await standIn.ready).toBeNull();
    expect(await standIn.exited).toBe(1);
    expect(standIn.stderr()).toMatch(message);
    expect(standIn.stderr()).not.toMatch(/PrivateKey|[A-Za-z0-9+/]{43}=/);
  }, 30_000);
});

describe('the host names of the server certificate', () => {
  /** Whether a TLS client trusting only the stand-in's authority accepts it under `name`. */
  const trusted = (url: string, caFile: string, name: string) =>
    new Promise<boolean>((resolve) => {
      const socket = connect({ host: '127.0.0.1', port: Number(new URL(url).port), servername: name, ca: readFileSync(caFile) });
      socket.once('secureConnect', () => (socket.end(), resolve(true)));
      socket.once('error', () => resolve(false));
    });

  it('holds the names given, and a kept folder without a name asked for is made anew', async () => {
    const dataDir = join(folder(), 'data');
    const first = run(['--data', dataDir, '--names', 'm1.pelvane.example']);
    const ready = (await first.ready)!;
    expect(await trusted(ready.baseUrls[0], ready.caFile, 'm1.pelvane.example')).toBe(true);
    expect(await trusted(ready.baseUrls[0], ready.caFile, 'm2.pelvane.example')).toBe(false);
    await first.stop();
    const ca = readFileSync(ready.caFile);

    const second = run(['--data', dataDir, '--names', 'm1.pelvane.example,m2.pelvane.example']);
    const again = (await second.ready)!;
    expect(await trusted(again.baseUrls[0], again.caFile, 'm2.pelvane.example')).toBe(true);
    expect(second.stderr()).toMatch(/no longer serve/);
    expect(readFileSync(again.caFile)).not.toEqual(ca);
    await second.stop();
  }, 30_000);
});

function write(dir: string, text: string) {
  const file = join(dir, 'peers.json');
  writeFileSync(file, text);
  return file;
}
