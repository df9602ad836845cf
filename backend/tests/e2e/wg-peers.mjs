// Live WireGuard peers for the end-to-end tests: wireguard-go peers started by
// the repository's rig (backend/testing/wg-peer/wg-peer.sh) in loopback mode,
// each with its tunnel in a network namespace of its own, so that probes and
// connections go to 127.0.0.1 and echoes to the peer's own tunnel address.
//
//   const { peers, deadEndpoint, stop } = await startPeers(2);
//   standIn options: wireGuardPeers: peers.map((p) => ({ ...p, type: 'direct' }))
//   program env: HALVICOR_ECHO_TARGET = peers[0].tunnelAddress (the same for all)
//   after(() => stop());
//
// Needs root. Peers still up when the process ends, or on SIGINT, SIGTERM or
// SIGHUP, are taken down then.
import { spawn, spawnSync } from 'node:child_process';
import { createSocket } from 'node:dgram';
import { resolve } from 'node:path';

export const rigPath = resolve(import.meta.dirname, '../../testing/wg-peer/wg-peer.sh');

const host = '127.0.0.1';
const live = new Set(); // rig names of this process not yet taken down
let started = 0;

// [a-z0-9], always 10 characters (the rig's limit): the process id and a count,
// in base 36. The C++ tests' rig names are "hv" and a decimal process id, at
// most 9 characters, so the two never meet.
function rigName() {
  const name = `hv${process.pid.toString(36).padStart(5, '0')}${(started++).toString(36).padStart(3, '0')}`;
  if (name.length !== 10) throw new Error(`startPeers: no rig name left for process ${process.pid}`);
  return name;
}

function runRig(args, timeoutMs) {
  return new Promise((done) => {
    const child = spawn('bash', [rigPath, ...args], { stdio: ['ignore', 'pipe', 'pipe'], timeout: timeoutMs });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    child.on('error', (error) => done({ code: -1, stdout, stderr: `${stderr}${error.message}\n` }));
    child.on('close', (code, signal) => done({ code: code ?? signal, stdout, stderr }));
  });
}

function downSync(name) {
  spawnSync('bash', [rigPath, 'down', '--name', name], { stdio: 'ignore', timeout: 20_000 });
  live.delete(name);
}

let hooked = false;
function takeDownOnExit() {
  if (hooked) return;
  hooked = true;
  process.on('exit', () => [...live].forEach(downSync));
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    const onSignal = () => {
      [...live].forEach(downSync);
      process.removeListener(signal, onSignal);
      // Alone on that signal: end as the signal would have without us.
      if (process.listenerCount(signal) === 0) process.kill(process.pid, signal);
    };
    process.on(signal, onSignal);
  }
}

// Ports the system has free now: all bound at once, so they differ.
async function freeUdpPorts(count) {
  const sockets = Array.from({ length: count }, () => createSocket('udp4'));
  await Promise.all(sockets.map((s) => new Promise((done, fail) => s.once('error', fail).bind(0, '0.0.0.0', done))));
  const ports = sockets.map((s) => s.address().port);
  await Promise.all(sockets.map((s) => new Promise((done) => s.close(done))));
  return ports;
}

// A port held open that reads and drops whatever comes: no answer, not even an
// ICMP "port unreachable", and no one else can take it while the peers are up.
async function silentSocket() {
  const socket = createSocket('udp4');
  socket.on('message', () => {});
  await new Promise((done, fail) => socket.once('error', fail).bind(0, host, done));
  socket.unref();
  return socket;
}

function readInfo(stdout) {
  const info = {};
  for (const line of stdout.split('\n')) {
    const m = /^([A-Z_]+)=(.*)$/.exec(line);
    if (m) info[m[1]] = m[2];
  }
  return info;
}

/**
 * Starts `count` live peers. Resolves
 *   { peers: [{ name, host: '127.0.0.1', port, publicKey, clientPrivateKey, clientAddress, tunnelAddress }],
 *     deadEndpoint: { host: '127.0.0.1', port }, stop() }
 * where clientPrivateKey is a client key only that peer lets in, clientAddress its
 * tunnel address ('10.77.0.2/32'), tunnelAddress the peer's own ('10.77.0.1', the
 * echo target). stop() resolves once every peer is down; calling it again does
 * nothing. If any peer fails to start, those started are taken down and it rejects.
 * options.timeoutMs bounds each peer's start (default 30 s).
 */
export async function startPeers(count, { timeoutMs = 30_000 } = {}) {
  if (!Number.isInteger(count) || count < 1) throw new Error(`startPeers: count must be a positive integer, not ${count}`);
  if (process.getuid?.() !== 0) {
    throw new Error(
      'startPeers: this test starts live WireGuard peers (network namespaces, a TUN device, wireguard-go) ' +
        'and needs root; run it as root, as CI does',
    );
  }
  takeDownOnExit();
  const ports = await freeUdpPorts(count);
  const dead = await silentSocket();
  const names = ports.map(() => rigName());
  names.forEach((name) => live.add(name));

  let stopping;
  const stop = () =>
    (stopping ??= (async () => {
      dead.close();
      const results = await Promise.all(
        names.map(async (name) => {
          const { code, stderr } = await runRig(['down', '--name', name], 20_000);
          if (code === 0) live.delete(name);
          return code === 0 ? null : `${name}: ${stderr.trim()}`;
        }),
      );
      const failed = results.filter(Boolean);
      if (failed.length) throw new Error(`startPeers: peers not taken down:\n${failed.join('\n')}`);
    })());

  // The rig prints the peer's keys on standard output; only its standard error,
  // which holds none, goes into an error.
  const ups = await Promise.all(
    names.map((name, i) =>
      runRig(['up', '--mode', 'loopback', '--name', name, '--port', String(ports[i])], timeoutMs),
    ),
  );
  const peers = [];
  const failures = [];
  ups.forEach(({ code, stdout, stderr }, i) => {
    const info = readInfo(stdout);
    const endpoint = /^127\.0\.0\.1:(\d+)$/.exec(info.ENDPOINT ?? '');
    if (code !== 0 || !endpoint || !info.PEER_PUBLIC_KEY || !info.CLIENT_PRIVATE_KEY) {
      failures.push(`${names[i]} (exit ${code}): ${stderr.trim()}`);
      return;
    }
    peers.push({
      name: names[i],
      host,
      port: Number(endpoint[1]),
      publicKey: info.PEER_PUBLIC_KEY,
      clientPrivateKey: info.CLIENT_PRIVATE_KEY,
      clientAddress: info.CLIENT_ADDR,
      tunnelAddress: info.PEER_TUNNEL_ADDR,
    });
  });
  if (failures.length) {
    await stop().catch(() => {});
    throw new Error(`startPeers: peers did not start:\n${failures.join('\n')}`);
  }
  return { peers, deadEndpoint: { host, port: dead.address().port }, stop };
}
