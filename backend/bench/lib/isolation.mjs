// The programs of the start-up figures run in a network namespace of the
// benchmark's own, with the account-service stand-in listening there: on the
// ports the test build of the page looks for, and under the release build's
// own host names, which the namespace's hosts file points at it. Each build's
// first requests reach that stand-in and nothing else on the machine, as they
// would reach a working service; the error-report and analytics hosts stay
// unreached for both. The floor runs in the same namespace, so that every
// program of a round starts alike. Needs root.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { splice } from './splice.mjs';

const repository = resolve(import.meta.dirname, '../../..');
const standInAddresses = JSON.parse(readFileSync(join(repository, 'frontend/stand-in/addresses.json'), 'utf8'));
// The account service and update files of the release build, as its brand names them.
const brand = JSON.parse(readFileSync(join(repository, 'frontend/brand.json'), 'utf8'));
const releaseAddresses = [...brand.api.baseUrls, brand.api.baseUrl, ...brand.updater.endpoints].map((address) => new URL(address));
const plain = releaseAddresses.find((url) => url.protocol !== 'https:');
// The stand-in speaks HTTPS only.
if (plain) throw new Error(`${plain.href}: the stand-in answers only https addresses`);
const releaseHosts = [...new Set(releaseAddresses.map((url) => url.hostname))];
const releasePorts = [...new Set(releaseAddresses.map((url) => Number(url.port || 443)))].filter(
  (port) => !standInAddresses.ports.includes(port),
);
// Nothing else listens in the namespace, and its programs run one at a time.
const devtoolsPort = 9222;
const startLimitMs = 60_000; // only ends a hang

function ip(...args) {
  const result = spawnSync('ip', args, { encoding: 'utf8', timeout: 20_000 });
  if (result.status !== 0) throw new Error(`ip ${args.join(' ')}: ${result.stderr?.trim() || result.error?.message}`);
}

/** The first line `child` prints, once it has printed it. */
function firstLine(child, what) {
  return new Promise((done, fail) => {
    let out = '';
    let err = '';
    const timer = setTimeout(() => fail(new Error(`${what} did not start: ${err}`)), startLimitMs);
    child.stdout.on('data', (data) => {
      out += data;
      const end = out.indexOf('\n');
      if (end < 0) return;
      clearTimeout(timer);
      done(out.slice(0, end));
    });
    child.stderr.on('data', (data) => (err += data));
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      fail(new Error(`${what} ended (${code ?? signal}): ${err}`));
    });
  });
}

/**
 * Makes the namespace and starts the stand-in in it. Resolves
 * { enter(command, args) → [command, args], env, devtools: { address, port }, stop() }:
 * how to start a program inside, what its environment needs to trust the
 * stand-in, the devtools address to give the program and the port on this
 * side's loopback where it is reached.
 */
export async function startIsolation() {
  const name = `hvbench${process.pid.toString(36)}`;
  const folder = mkdtempSync(join(tmpdir(), 'halvicor-bench-ns-'));
  // `ip netns exec` puts the files of /etc/netns/NAME over those of /etc for
  // the program it starts, in a mount namespace of that program's own.
  const etc = join('/etc/netns', name);
  const children = [];
  let server;
  const signals = ['SIGINT', 'SIGTERM', 'SIGHUP'];
  const takeDown = () => {
    process.removeListener('exit', takeDown);
    for (const signal of signals) process.removeListener(signal, onSignal);
    for (const child of children) child.kill('SIGKILL');
    server?.close();
    spawnSync('ip', ['netns', 'del', name], { stdio: 'ignore', timeout: 20_000 });
    rmSync(etc, { recursive: true, force: true });
    rmSync(folder, { recursive: true, force: true });
  };
  // Taken down whichever way the benchmark ends.
  const onSignal = (signal) => {
    takeDown();
    process.exit(128 + ({ SIGHUP: 1, SIGINT: 2, SIGTERM: 15 }[signal] ?? 0));
  };
  process.on('exit', takeDown);
  for (const signal of signals) process.on(signal, onSignal);

  const enter = (command, args = []) => ['ip', ['netns', 'exec', name, command, ...args]];
  const startInside = (what, command, args) => {
    const child = spawn(...enter(command, args), { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    return firstLine(child, what);
  };
  try {
    ip('netns', 'add', name);
    ip('-n', name, 'link', 'set', 'lo', 'up');
    mkdirSync(etc, { recursive: true });
    // The machine's own entries, and the release build's service on the loopback.
    writeFileSync(join(etc, 'hosts'), `${readFileSync('/etc/hosts', 'utf8').trimEnd()}\n127.0.0.1 ${releaseHosts.join(' ')}\n`);
    const standIn = JSON.parse(
      await startInside('the account-service stand-in', process.execPath, [
        join(repository, 'frontend/stand-in/main.mjs'),
        '--ports',
        [...standInAddresses.ports, ...releasePorts].join(','),
        '--names',
        releaseHosts.join(','),
      ]),
    );
    const socketPath = join(folder, 'devtools.sock');
    await startInside('the devtools forwarder', process.execPath, [
      join(import.meta.dirname, 'devtools-forwarder.mjs'),
      socketPath,
      String(devtoolsPort),
    ]);
    server = createServer((client) => splice(client, createConnection(socketPath)));
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    return {
      enter,
      env: { HALVICOR_TEST_CA_FILE: standIn.caFile },
      devtools: { address: `127.0.0.1:${devtoolsPort}`, port: server.address().port },
      async stop() {
        // The stand-in removes its certificates when asked to end; one that
        // hangs is ended all the same.
        await Promise.all(
          children.map((child) =>
            child.exitCode === null && child.signalCode === null
              ? new Promise((done) => {
                  const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
                  child.on('exit', () => {
                    clearTimeout(timer);
                    done();
                  });
                  child.kill('SIGTERM');
                })
              : null,
          ),
        );
        takeDown();
      },
    };
  } catch (error) {
    takeDown();
    throw error;
  }
}
