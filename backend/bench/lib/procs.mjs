// The process list over several hundred processes: sleeping copies of one
// small program under many names, so that the list holds many executables.
// `list_processes` through the headless driver, cold (the first call of a
// fresh process, its icon cache empty) and warm, against a plain read of the
// same information (ids, names, paths) by halvicor-bench-floors, answered
// over a pipe the way the driver answers and timed the same way.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { commandReply, startDriver } from './driver.mjs';
import { median } from './stats.mjs';

const programs = 150;
const processesPerProgram = 2;
const warmCalls = 10;
const settleMs = 500;

export async function startSleepers() {
  const folder = mkdtempSync(join(tmpdir(), 'halvicor-bench-procs-'));
  const children = [];
  for (let i = 0; i < programs; i++) {
    const program = join(folder, `bench-app-${String(i).padStart(3, '0')}`);
    copyFileSync('/bin/sleep', program);
    for (let j = 0; j < processesPerProgram; j++) children.push(spawn(program, ['600'], { stdio: 'ignore' }));
  }
  return {
    count: children.length,
    stop() {
      for (const child of children) child.kill('SIGKILL');
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// The first listing of a fresh process (cold) after the start has settled,
// then the median of the next ones (warm), in ms; `list` answers one listing.
async function coldAndWarm(list) {
  await new Promise((done) => setTimeout(done, settleMs));
  const time = async () => {
    const start = performance.now();
    const entries = await list();
    return { ms: performance.now() - start, entries: entries.length };
  };
  const cold = await time();
  const warm = [];
  for (let i = 0; i < warmCalls; i++) warm.push((await time()).ms);
  return { coldMs: cold.ms, warmMs: median(warm), entries: cold.entries };
}

/** One fresh driver's `list_processes`, cold and warm. */
export async function listProcessesTimes(invokePath) {
  const home = mkdtempSync(join(tmpdir(), 'halvicor-bench-list-'));
  const invoke = startDriver(invokePath, { XDG_DATA_HOME: home, TMPDIR: home });
  try {
    await commandReply(invoke, 'log_file_path'); // the driver is up
    // What a start does in the background (the SDK's version, say) is over
    // before the first listing, which is to measure the empty icon cache only.
    return await coldAndWarm(() => commandReply(invoke, 'list_processes'));
  } finally {
    await invoke.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

/** One fresh plain reader answering over a pipe as the driver does, cold and warm. */
export async function plainListingTimes(floorsPath) {
  const reader = spawn(floorsPath, ['process-table-lines'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = new Map();
  let nextId = 0;
  createInterface({ input: reader.stdout }).on('line', (line) => {
    const { id, reply } = JSON.parse(line);
    waiting.get(id)?.(reply);
    waiting.delete(id);
  });
  const ended = new Promise((done) => reader.on('exit', done));
  const list = () =>
    new Promise((resolve) => {
      const id = ++nextId;
      waiting.set(id, resolve);
      reader.stdin.write(`${JSON.stringify({ id })}\n`);
    });
  try {
    await list(); // the reader is up
    return await coldAndWarm(list);
  } finally {
    reader.stdin.end();
    await ended;
  }
}

export function probePacingFloor(floorsPath, targets) {
  const run = spawnSync(floorsPath, ['probe-pacing', String(targets)], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${floorsPath} probe-pacing: ${run.stderr}`);
  return JSON.parse(run.stdout);
}
