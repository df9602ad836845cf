// One start of a program under the benchmark's X server: from the moment it
// is spawned to the page's first contentful paint, then its memory once idle,
// then (when asked) the bridge's round trip.
//
// The paint is the engine's own paint timing, read from the page over the
// remote-debugging port: performance.timeOrigin (the navigation's start, in
// wall-clock milliseconds) plus the first-contentful-paint entry's startTime,
// against the wall clock taken here just before the spawn. Both clocks are the
// system's, so the figure is exact to well under a millisecond. The engine
// keeps its paint entries, so they are read a while after the start: nothing
// talks to the engine while the page is loading.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { freePort, programEnv } from '../../tests/e2e/program.mjs';
import { connectPage, waitForPageTarget } from './cdp.mjs';
import { treePssMiB } from './pss.mjs';
import { bridgeRoundTrips } from './bridge.mjs';

// The largest contentful paint comes only through an observer; the engine
// hands it the entries it kept, in a callback of their own.
const paintExpression = `(async () => {
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  if (!paint || location.protocol === 'about:') return null;
  const largest = await new Promise((done) => {
    const observer = new PerformanceObserver((list) => {
      const entries = list.getEntries();
      observer.disconnect();
      done(entries[entries.length - 1].startTime);
    });
    observer.observe({ type: 'largest-contentful-paint', buffered: true });
    setTimeout(() => done(null), 500);
  });
  if (largest === null) return null;
  return {
    navigation: performance.timeOrigin,
    paint: performance.timeOrigin + paint.startTime,
    largest: performance.timeOrigin + largest,
  };
})()`;

const quietStartMs = 2000;

async function stop(child, exited) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
  await exited;
  clearTimeout(timer);
}

/**
 * Starts `program` with `args` on `display` (at the scheduling `priority`, a
 * nice value, when one is given), with a fresh temporary folder and data
 * home. Resolves { navigationMs, paintMs, largestPaintMs, pssMiB, processes,
 * bridge }: spawn → navigation start, spawn → first and largest contentful
 * paint, idle PSS of the process tree after `idleMs`, and the bridge's round
 * trips when `bridgeCalls`.
 */
export async function measureStart(program, { display, args = [], idleMs, bridgeCalls = 0, priority = 0 }) {
  const home = mkdtempSync(join(tmpdir(), 'halvicor-bench-'));
  const port = await freePort();
  const env = programEnv(display, home, {
    XDG_DATA_HOME: join(home, 'data'),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  });
  const spawnedAt = performance.timeOrigin + performance.now();
  // nice execs the program in its own place: the process id is the program's,
  // and every process it starts inherits the priority.
  const [command, commandArgs] = priority ? ['nice', ['-n', String(priority), program, ...args]] : [program, args];
  const child = spawn(command, commandArgs, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((done) => child.on('exit', done));
  const alive = () => child.exitCode === null && child.signalCode === null;
  let page;
  try {
    await sleep(quietStartMs);
    page = await connectPage(await waitForPageTarget(port, { alive, everyMs: 100 }));
    let times = null;
    for (let i = 0; i < 300 && !times; i++) {
      times = await page.evaluate(paintExpression).catch(() => null);
      if (!times) await sleep(100);
    }
    if (!times) throw new Error('the page never painted');
    page.close();
    page = undefined;

    await sleep(idleMs);
    const memory = treePssMiB(child.pid);

    let bridge = null;
    if (bridgeCalls > 0) {
      page = await connectPage(await waitForPageTarget(port, { alive }));
      bridge = await bridgeRoundTrips(page, bridgeCalls);
    }
    return {
      navigationMs: times.navigation - spawnedAt,
      paintMs: times.paint - spawnedAt,
      largestPaintMs: times.largest - spawnedAt,
      pssMiB: memory.mib,
      processes: memory.processes,
      bridge,
    };
  } catch (error) {
    throw new Error(`${program}: ${error.message}\n${output.slice(-2000)}`);
  } finally {
    page?.close();
    await stop(child, exited);
    rmSync(home, { recursive: true, force: true });
  }
}
