// make bench: start-up, memory and command costs of the program against the
// floors that stand under them. Prints a table and writes every figure as JSON.
//
//   node --experimental-websocket backend/bench/run.mjs --bin BUILD/bin \
//     --test-page DIR --release-page DIR [--rounds 7] [--idle-ms 5000] \
//     [--only start,bridge,sdk,scan,procs,measure-config,page] [--priority NICE] [--out FILE]
//
// --priority runs the programs of the start-up figures (each of them alike)
// at that nice value, which steadies them on a machine busy with other work.
// Those programs run in a network namespace of the benchmark's own, with the
// account-service stand-in the test build of the page talks to.
//
// Needs root (the namespace, the scan's WireGuard peers) and Xvfb. Every timed figure is a
// median over alternated rounds; nothing here asserts a time.
import { writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { startDisplay } from '../tests/e2e/program.mjs';
import { blockCalls, invokeRoundTrips } from './lib/bridge.mjs';
import { startDriver } from './lib/driver.mjs';
import { startIsolation } from './lib/isolation.mjs';
import { measureConfigKeys, measureConfigTimes } from './lib/measure-config.mjs';
import { startJavaScript } from './lib/page-size.mjs';
import { scanRoutes, startScanRig } from './lib/probe-scan.mjs';
import { listProcessesTimes, plainListingTimes, probePacingFloor, startSleepers } from './lib/procs.mjs';
import { measureStart, scriptStartMark } from './lib/start-up.mjs';
import { alternate, median, percentile } from './lib/stats.mjs';
import { markdownTable, tableRows } from './lib/table.mjs';

const { values: options } = parseArgs({
  options: {
    bin: { type: 'string' },
    'test-page': { type: 'string' },
    'release-page': { type: 'string' },
    rounds: { type: 'string', default: '7' },
    'idle-ms': { type: 'string', default: '5000' },
    only: { type: 'string', default: 'start,bridge,sdk,scan,procs,measure-config,page' },
    priority: { type: 'string', default: '0' },
    out: { type: 'string' },
  },
});
const rounds = Number(options.rounds);
const sections = new Set(options.only.split(','));
const bin = (name) => join(options.bin, name);
const bridgeCalls = 1000;
const windowSize = '1080x740'; // config/app.json, window "main"

const log = (text) => process.stderr.write(`${text}\n`);
const rows = [];
const figures = { date: new Date().toISOString(), load: loadavg(), cpus: cpus().length, rounds, priority: Number(options.priority) };

const ownLabel = "the program with the floor's one-line page instead of its own";

// The program's figures against the floor's, taken in the same rounds.
function startUpRows(runs) {
  const med = (name, key) => median(runs[name].map((r) => r[key]).filter((v) => v != null));
  const floorPaint = med('floor', 'paintMs');
  for (const [name, label] of [['test', 'test build'], ['release', 'release build']]) {
    rows.push({ figure: `start → first contentful paint, ${label}`, value: med(name, 'paintMs'), floor: floorPaint, unit: 'ms', digits: 0, goal: { ratio: 1.2 } });
    rows.push({ figure: `  of which: start → navigation, ${label}`, value: med(name, 'navigationMs'), floor: med('floor', 'navigationMs'), unit: 'ms', digits: 0 });
    // The first paint is the window's frame, written into the page document;
    // the largest is the screen itself, drawn once the page's script has run.
    rows.push({ figure: `  start → largest contentful paint (the sign-in screen), ${label}`, value: med(name, 'largestPaintMs'), floor: med('floor', 'largestPaintMs'), unit: 'ms', digits: 0 });
    // Against the floor's first paint: the form is what the user waits for.
    // A round whose observer got in only after the form showed counts with
    // the time of its first look, which is later than the form's.
    const exact = runs[name].filter((r) => r.formExact).length;
    const inexact = exact < runs[name].length ? ` (${exact} of ${runs[name].length} rounds timed exactly, the rest at the observer's first look or not at all)` : '';
    rows.push({ figure: `start → sign-in form takes input (field shown and enabled), ${label}${inexact}`, value: med(name, 'formMs'), floor: floorPaint, unit: 'ms', digits: 0, goal: { ratio: 1.2 } });
    const undecided = runs[name].filter((r) => r.paintBeforeScript === null).length;
    const how = undecided ? ` (${undecided} undecided: the page sets no ${scriptStartMark} mark)` : '';
    rows.push({ figure: `  rounds whose first paint came before the page's script began to run${how}, ${label}`, count: { k: runs[name].filter((r) => r.paintBeforeScript).length, n: runs[name].length }, goal: { everyRound: true } });
  }
  // The program itself, showing the floor's page: what stands over the floor
  // apart from the sign-in page.
  rows.push({ figure: `  start → first contentful paint, ${ownLabel}`, value: med('floorPage', 'paintMs'), floor: floorPaint, unit: 'ms', digits: 0 });
  for (const [name, label] of [['test', 'test build'], ['release', 'release build']]) {
    rows.push({ figure: `idle memory, process tree PSS, sign-in page, ${label}`, value: med(name, 'pssMiB'), floor: med('floor', 'pssMiB'), unit: 'MiB', digits: 1, goal: { ratio: 1.1 } });
  }
  rows.push({ figure: `  idle memory, process tree PSS, ${ownLabel}`, value: med('floorPage', 'pssMiB'), floor: med('floor', 'pssMiB'), unit: 'MiB', digits: 1 });
}

async function startUp() {
  const display = await startDisplay();
  const isolation = await startIsolation();
  try {
    const idleMs = Number(options['idle-ms']);
    const start = (program, { args, timeForm, bridge = true }) => (round) => {
      log(`start-up: ${program} (round ${round + 1})`);
      return measureStart(program, {
        display: display.name,
        isolation,
        args,
        timeForm,
        idleMs,
        bridgeCalls: bridge && sections.has('bridge') ? bridgeCalls : 0,
        priority: Number(options.priority),
      });
    };
    const runs = await alternate(rounds, {
      floor: start(bin('halvicor-bench-floor'), { args: ['--size', windowSize], timeForm: false }),
      test: start(bin('halvicor'), { timeForm: true }),
      release: start(bin('halvicor-release-page'), { timeForm: true }),
      floorPage: start(bin('halvicor-floor-page'), { timeForm: false, bridge: false }),
    });
    figures.startUp = runs;
    if (sections.has('start')) startUpRows(runs);
    if (sections.has('bridge')) {
      const bridgeMedian = (name, key) => median(runs[name].map((r) => r.bridge[key]));
      figures.bridgeInPage = { program: runs.test.map((r) => r.bridge), engine: runs.floor.map((r) => r.bridge) };
      return { p50: bridgeMedian('test', 'p50'), p99: bridgeMedian('test', 'p99'), engineP50: bridgeMedian('floor', 'p50'), engineP99: bridgeMedian('floor', 'p99') };
    }
    return null;
  } finally {
    await isolation.stop();
    display.stop();
  }
}

async function driverFigures(bridge) {
  const invoke = startDriver(bin('halvicor-invoke'));
  try {
    if (bridge) {
      const runs = [];
      for (let round = 0; round < rounds; round++) runs.push(await invokeRoundTrips(invoke, bridgeCalls));
      figures.bridgeHeadless = runs;
      const p50 = median(runs.map((r) => r.p50));
      const p99 = median(runs.map((r) => r.p99));
      // The floor is the minimal program's web channel, called from its page
      // as the program's bridge is, in the same rounds.
      rows.push({ figure: `bridge round trip, trivial command, p50 (of ${blockCalls}-call means)`, value: bridge.p50, floor: bridge.engineP50, unit: 'ms', digits: 2, goal: { ratio: 1.15 } });
      rows.push({ figure: 'bridge round trip, trivial command, p99', value: bridge.p99, floor: bridge.engineP99, unit: 'ms', digits: 2, goal: { atMost: 1.5 } });
      rows.push({ figure: `  the same command through the headless driver over a pipe, p50 (p99 ${p99.toFixed(2)} ms)`, value: p50, unit: 'ms', digits: 2 });
    }
    if (sections.has('sdk')) {
      const times = [];
      for (let i = 0; i < 200; i++) {
        const start = performance.now();
        await invoke.command('sdk_status');
        times.push(performance.now() - start);
      }
      const trivial = [];
      for (let i = 0; i < 200; i++) {
        const start = performance.now();
        await invoke.command('log_file_path');
        trivial.push(performance.now() - start);
      }
      figures.sdkStatus = { p50: median(times), p99: percentile(times, 0.99), trivialP50: median(trivial) };
      rows.push({ figure: '`sdk_status` per call, p50 (headless driver)', value: median(times), floor: median(trivial), unit: 'ms', digits: 2, goal: { atMost: 1 } });
    }
  } finally {
    await invoke.stop();
  }
}

async function scan() {
  const floor = probePacingFloor(bin('halvicor-bench-floors'), scanRoutes);
  log('scan: starting the WireGuard peers');
  const rig = await startScanRig(bin('halvicor-invoke'));
  try {
    const scans = [];
    for (let round = 0; round < rounds; round++) {
      log(`scan: round ${round + 1}`);
      scans.push(await rig.scan());
    }
    figures.scan = { scans, pacing: floor };
    const scanMs = median(scans.map((s) => s.ms));
    const peersMs = median(scans.map((s) => s.peersMs));
    rows.push({ figure: `${scanRoutes}-route probe scan, live peers`, value: scanMs, floor: floor.floor_ms, unit: 'ms', digits: 0, goal: { ratio: 1.02 } });
    rows.push({ figure: '  against the pacing and the peers\' own answers (handshake, echo)', value: scanMs, floor: floor.floor_ms + peersMs, unit: 'ms', digits: 0 });
  } finally {
    await rig.stop();
  }
}

async function processList() {
  const sleepers = await startSleepers();
  try {
    const runs = await alternate(rounds, {
      listed: () => listProcessesTimes(bin('halvicor-invoke')),
      plain: () => plainListingTimes(bin('halvicor-bench-floors')),
    });
    figures.processes = { sleepers: sleepers.count, ...runs };
    const of = (run, key) => median(runs[run].map((r) => r[key]));
    const shown = `${median(runs.plain.map((r) => r.entries))} processes`;
    rows.push({ figure: `\`list_processes\`, ${shown}, cold icon cache`, value: of('listed', 'coldMs'), floor: of('plain', 'coldMs'), unit: 'ms', digits: 1, goal: { ratio: 1.5 } });
    rows.push({ figure: `\`list_processes\`, ${shown}, warm icon cache`, value: of('listed', 'warmMs'), floor: of('plain', 'warmMs'), unit: 'ms', digits: 1, goal: { ratio: 1.2 } });
  } finally {
    sleepers.stop();
  }
}

function measureConfig() {
  const times = measureConfigTimes(bin('halvicor-bench-floors'), rounds);
  figures.measureConfig = times;
  const keys = measureConfigKeys.toLocaleString('en-US');
  const size = `${(times.bytes / 1024).toFixed(0)} KB`;
  rows.push({ figure: `measurement configuration of ${keys} keys in one object (${size}) prepared, against a plain nlohmann::json::parse of its text`, value: times.prepare_ms, floor: times.parse_ms, unit: 'ms', digits: 1 });
}

function pageSizes() {
  for (const [label, dir] of [['test build', options['test-page']], ['release build', options['release-page']]]) {
    const js = startJavaScript(dir);
    figures[`startJs ${label}`] = js;
    const sizes = `raw ${js.rawKB.toFixed(1)} KB, gzip ${js.gzipKB.toFixed(1)} KB`;
    rows.push({ figure: `JavaScript run at start (inline scripts, entry, the page's first chunk, texts), ${label} (${sizes}), brotli`, value: js.brotliKB, unit: 'KB', digits: 1, goal: { atMost: 120 } });
  }
}

let bridge = null;
// The bridge is measured on the programs the start-up rounds start.
if (sections.has('start') || sections.has('bridge')) bridge = await startUp();
if (sections.has('bridge') || sections.has('sdk')) await driverFigures(bridge);
if (sections.has('scan')) await scan();
if (sections.has('procs')) await processList();
if (sections.has('measure-config')) measureConfig();
if (sections.has('page')) pageSizes();

const table = tableRows(rows);
figures.table = table.map((r) => r.raw);
figures.loadAfter = loadavg();
console.log(`${markdownTable(table)}\n\n${new Date().toISOString().slice(0, 10)}, ${rounds} alternated rounds, load ${figures.load.map((l) => l.toFixed(2)).join(' ')} before, ${figures.loadAfter.map((l) => l.toFixed(2)).join(' ')} after`);
if (options.out) writeFileSync(options.out, `${JSON.stringify(figures, null, 2)}\n`);
