// One start of a program under the benchmark's X server: from the moment it
// is spawned to the page's first contentful paint and to the sign-in form
// taking input, then its memory once idle, then (when asked) the bridge's
// round trip.
//
// The times are the engine's own, read from the page over the remote-debugging
// port: performance.timeOrigin (the navigation's start, in wall-clock
// milliseconds) plus the paint entry's startTime, or the time the form
// observer noted, against the wall clock taken here just before the spawn.
// Both clocks are the system's, so the figures are exact to well under a
// millisecond. The engine keeps its paint entries and the observer its note,
// so they are read a while after the start: the only talk with the engine
// while the page loads is putting the observer in (see form-ready.mjs).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { programEnv } from '../../tests/e2e/program.mjs';
import { bridgeRoundTrips } from './bridge.mjs';
import { connectPage, waitForPageTarget } from './cdp.mjs';
import { formReadyExpression, formReadyObserver } from './form-ready.mjs';
import { treePssMiB } from './pss.mjs';

// The mark the page sets as its first script begins to run.
export const scriptStartMark = 'halvicor:script-start';

// The largest contentful paint comes only through an observer; the engine
// hands it the entries it kept, in a callback of their own.
//
// Whether the first paint came before the page's script began to run: by the
// page's own mark when it sets one. Else the engine tells only that the
// entry module script runs after parsing has ended and has run by the time
// DOMContentLoaded begins: a paint between the two is left undecided (null).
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
  const mark = performance.getEntriesByName(${JSON.stringify(scriptStartMark)}, 'mark')[0];
  const loading = performance.getEntriesByType('navigation')[0];
  const script = { mark: mark?.startTime ?? null, parsed: loading.domInteractive, contentLoaded: loading.domContentLoadedEventStart };
  let paintBeforeScript = null;
  if (mark) paintBeforeScript = paint.startTime < mark.startTime;
  else if (paint.startTime < script.parsed) paintBeforeScript = true;
  else if (paint.startTime >= script.contentLoaded) paintBeforeScript = false;
  return {
    navigation: performance.timeOrigin,
    paint: performance.timeOrigin + paint.startTime,
    largest: performance.timeOrigin + largest,
    // On the page's clock, for the record.
    script: { paint: paint.startTime, ...script },
    paintBeforeScript,
  };
})()`;

// The figures are read no sooner than this after the spawn, long after the
// page's first paint.
const quietStartMs = 2000;
const readLimitMs = 30_000; // only ends a page that never paints or never shows the form

async function stop(child, exited) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
  await exited;
  clearTimeout(timer);
}

/** The value of `expression` once it is neither false, null nor rejected. */
async function settled(page, expression, what, everyMs = 100) {
  const deadline = Date.now() + readLimitMs;
  while (Date.now() < deadline) {
    // A page swapping its document may drop an evaluation unanswered.
    const value = await Promise.race([
      page.evaluate(expression).catch(() => null),
      sleep(readLimitMs, null, { ref: false }),
    ]);
    if (value) return value;
    await sleep(everyMs);
  }
  throw new Error(what);
}

/**
 * Starts `program` with `args` on `display` inside `isolation` (see
 * isolation.mjs), at the scheduling `priority` (a nice value) when one is
 * given, with a fresh temporary folder and data home. Resolves
 * { navigationMs, paintMs, largestPaintMs, formMs, formExact,
 * paintBeforeScript, script, pssMiB, processes, bridge }: spawn →
 * navigation start, spawn → first and largest contentful paint, spawn → the
 * sign-in form taking input (with `timeForm`; formExact false when that is
 * only the observer's first look, null when it never got in), whether the
 * first paint came before the page's script ran (null: undecided) and the
 * times that tell, idle PSS of the
 * process tree after `idleMs`, and the bridge's round trips when
 * `bridgeCalls`.
 */
export async function measureStart(
  program,
  { display, isolation, args = [], timeForm = false, idleMs, bridgeCalls = 0, priority = 0 },
) {
  const home = mkdtempSync(join(tmpdir(), 'halvicor-bench-'));
  const port = isolation.devtools.port;
  const env = programEnv(display, home, {
    XDG_DATA_HOME: join(home, 'data'),
    QTWEBENGINE_REMOTE_DEBUGGING: isolation.devtools.address,
    ...isolation.env,
  });
  // ip netns exec and nice exec the program in their place: the process id is
  // the program's, and every process it starts inherits the namespace and the
  // priority.
  const [command, commandArgs] = isolation.enter(
    ...(priority ? ['nice', ['-n', String(priority), program, ...args]] : [program, args]),
  );
  const spawnedAt = performance.timeOrigin + performance.now();
  const child = spawn(command, commandArgs, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((done) => child.on('exit', done));
  const alive = () => child.exitCode === null && child.signalCode === null;
  let page;
  try {
    // The engine opens its devtools port only after it has started the
    // navigation: the observer goes into the page's document as soon as
    // that has replaced the empty one, while it loads.
    page = await connectPage(await waitForPageTarget(port, { alive, everyMs: 2 }));
    await settled(page, `location.protocol !== 'about:' && (${formReadyObserver}, true)`, 'the page never loaded', 2);
    await sleep(Math.max(0, spawnedAt + quietStartMs - (performance.timeOrigin + performance.now())));
    const times = await settled(page, paintExpression, 'the page never painted');
    let form = { formMs: null, formExact: null };
    if (timeForm) {
      const note = await settled(page, formReadyExpression, 'the sign-in form never took input');
      // The observer looks in the animation frame before the engine paints
      // it: a form written into the document is ready there before anything
      // has been painted. Shown means painted, so no earlier than the first
      // paint.
      if (note.watched) form = { formMs: Math.max(times.navigation + note.readyAt, times.paint) - spawnedAt, formExact: note.exact };
    }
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
      ...form,
      paintBeforeScript: times.paintBeforeScript,
      script: times.script,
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
