// The process list over several hundred processes: sleeping copies of one
// small program under many names, so that the list holds many executables.
// `list_processes` through the headless driver, cold (the first call of a
// fresh process, its icon cache empty) and warm, against a plain read of the
// process table by halvicor-bench-floors.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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

/** One fresh driver: the first listing (cold) and the median of the next ones (warm), in ms. */
export async function listProcessesTimes(invokePath) {
  const home = mkdtempSync(join(tmpdir(), 'halvicor-bench-list-'));
  const invoke = startDriver(invokePath, { XDG_DATA_HOME: home, TMPDIR: home });
  try {
    await commandReply(invoke, 'log_file_path'); // the driver is up
    // What a start does in the background (the SDK's version, say) is over
    // before the first listing, which is to measure the empty icon cache only.
    await new Promise((done) => setTimeout(done, settleMs));
    const time = async () => {
      const start = performance.now();
      const entries = await commandReply(invoke, 'list_processes');
      return { ms: performance.now() - start, entries: entries.length };
    };
    const cold = await time();
    const warm = [];
    for (let i = 0; i < warmCalls; i++) warm.push((await time()).ms);
    return { coldMs: cold.ms, warmMs: median(warm), entries: cold.entries };
  } finally {
    await invoke.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

// The plain read back to back, and after the same idle spell as the first
// listing of a fresh driver waits out: the kernel's and the processor's caches
// have gone cold by then, and that costs the plain read too.
export function plainProcessTableRead(floorsPath) {
  const run = spawnSync(floorsPath, ['process-table', String(warmCalls + 1), String(settleMs)], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${floorsPath} process-table: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

export function probePacingFloor(floorsPath, targets) {
  const run = spawnSync(floorsPath, ['probe-pacing', String(targets)], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${floorsPath} probe-pacing: ${run.stderr}`);
  return JSON.parse(run.stdout);
}
