// The live peers of wg-peers.mjs: each answers the program's probe with its own
// client key, the dead endpoint answers nothing, and no namespace, interface,
// process or state of a peer outlives stop() or the process that started it.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { binDir } from './program.mjs';
import { startPeers } from './wg-peers.mjs';

const configText = ({ privateKey, address, publicKey, host, port }) =>
  `[Interface]\nPrivateKey = ${privateKey}\nAddress = ${address}\n\n` +
  `[Peer]\nPublicKey = ${publicKey}\nAllowedIPs = 0.0.0.0/0\nEndpoint = ${host}:${port}\n`;

// One probe_routes call through halvicor-invoke; its reply, the results by key.
function probeRoutes(targets, echoTarget) {
  const home = mkdtempSync(join(tmpdir(), 'halvicor-wg-peers-'));
  try {
    const run = spawnSync(join(binDir, 'halvicor-invoke'), [], {
      input: `${JSON.stringify({ cmd: 'probe_routes', args: { targets, scanId: 'wg-peers' }, id: 1 })}\n`,
      env: { ...process.env, HALVICOR_ECHO_TARGET: echoTarget, XDG_DATA_HOME: home, TMPDIR: home },
      encoding: 'utf8',
      timeout: 60_000,
    });
    assert.ifError(run.error);
    const answer = run.stdout
      .split('\n')
      .filter(Boolean)
      .map((line) => JSON.parse(line))
      .find((line) => line.id === 1);
    assert.ok(answer?.reply, `no reply from halvicor-invoke (exit ${run.status}):\n${run.stdout}\n${run.stderr}`);
    return Object.fromEntries(answer.reply.map((r) => [r.key, r]));
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

// What is left of a rig: namespaces, interfaces, UAPI socket, state, wireguard-go.
function leftovers(name) {
  const found = [];
  const namespaces = spawnSync('ip', ['netns', 'list'], { encoding: 'utf8' }).stdout;
  for (const ns of namespaces.split('\n').map((l) => l.split(' ')[0])) {
    if (ns === name || ns === `${name}-cli`) found.push(`netns ${ns}`);
  }
  const links = spawnSync('ip', ['-o', 'link', 'show'], { encoding: 'utf8' }).stdout;
  for (const line of links.split('\n')) if (line.includes(`-${name}`)) found.push(`link ${line.split(':')[1].trim()}`);
  for (const path of [`/var/run/wireguard/wg-${name}.sock`, `/run/halvicor-wg-peer/${name}`]) {
    if (existsSync(path)) found.push(path);
  }
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    let cmdline = '';
    try {
      cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ');
    } catch {
      continue;
    }
    if (cmdline.startsWith('wireguard-go ') && cmdline.includes(`-${name} `)) found.push(`process ${pid}: ${cmdline}`);
  }
  return found;
}

describe('live WireGuard peers', () => {
  let started;
  before(async () => {
    started = await startPeers(2);
  });
  after(async () => {
    await started?.stop();
  });

  test('each peer answers a handshake and an echo for its own client key only', () => {
    const [first, second] = started.peers;
    assert.notEqual(first.name, second.name);
    assert.notEqual(first.port, second.port);
    assert.notEqual(first.publicKey, second.publicKey);
    assert.notEqual(first.clientPrivateKey, second.clientPrivateKey);
    assert.equal(first.tunnelAddress, second.tunnelAddress, 'one echo target serves every peer');

    const target = (peer, client = peer, endpoint = peer) =>
      configText({
        privateKey: client.clientPrivateKey,
        address: client.clientAddress,
        publicKey: peer.publicKey,
        host: endpoint.host,
        port: endpoint.port,
      });
    const cases = [
      { key: 'first', configText: target(first), status: 'COMPLETE' },
      { key: 'second', configText: target(second), status: 'COMPLETE' },
      { key: "second's client key at the first", configText: target(first, second), status: 'HANDSHAKE_TIMEOUT' },
      { key: 'dead endpoint', configText: target(first, first, started.deadEndpoint), status: 'HANDSHAKE_TIMEOUT' },
    ];
    const results = probeRoutes(
      cases.map(({ key, configText }) => ({ key, configText })),
      first.tunnelAddress,
    );
    for (const { key, status } of cases) {
      assert.equal(results[key]?.status, status, `${key}: ${JSON.stringify(results[key])}`);
    }
    assert.equal(results.first.loss, 0, 'the echo through the first peer came back');
    assert.equal(results.second.loss, 0, 'the echo through the second peer came back');
  });

  test('stop() leaves nothing of any peer behind, and a second stop() is harmless', async () => {
    await started.stop();
    await started.stop();
    for (const { name } of started.peers) assert.deepEqual(leftovers(name), [], name);
  });
});

describe('peers left up when their process ends', () => {
  const moduleUrl = new URL('./wg-peers.mjs', import.meta.url).href;
  // The child prints its peers' names, then ends as the case says.
  const cases = [
    { how: 'ends without stop()', then: '', exit: { code: 0, signal: null } },
    { how: 'throws', then: 'throw new Error("a failed test");', exit: { code: 1, signal: null } },
    // Bounded wait, so that a child orphaned by a test run cut short still ends (and takes its peer down).
    { how: 'gets SIGTERM', then: 'setTimeout(() => {}, 60_000);', signal: 'SIGTERM', exit: { code: null, signal: 'SIGTERM' } },
  ];
  for (const { how, then, signal, exit } of cases) {
    test(`are taken down when it ${how}`, async () => {
      const child = spawn(
        process.execPath,
        [
          '--input-type=module',
          '-e',
          `import { startPeers } from ${JSON.stringify(moduleUrl)};
           const { peers } = await startPeers(1);
           console.log(JSON.stringify(peers.map((p) => p.name)));
           ${then}`,
        ],
        { stdio: ['ignore', 'pipe', 'pipe'] },
      );
      let stderr = '';
      child.stderr.on('data', (d) => (stderr += d));
      const ended = new Promise((done) => child.on('exit', (code, sig) => done({ code, signal: sig })));
      const line = await new Promise((done) => {
        createInterface({ input: child.stdout }).once('line', done);
        ended.then(() => done(null));
      });
      assert.ok(line, `the child started no peer:\n${stderr}`);
      const names = JSON.parse(line);
      assert.deepEqual(leftovers(names[0]).filter((l) => l.startsWith('netns')), [`netns ${names[0]}`], 'the peer was up');
      if (signal) child.kill(signal);
      assert.deepEqual(await ended, exit);
      for (const name of names) assert.deepEqual(leftovers(name), [], name);
    });
  }
});

test('without root, startPeers rejects and says the test needs root', async () => {
  const getuid = process.getuid;
  process.getuid = () => 1000;
  try {
    await assert.rejects(startPeers(1), /needs root/);
  } finally {
    process.getuid = getuid;
  }
});
