// Drives build/bin/halvicor-invoke: one JSON line per call, answers matched by id.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { join } from 'node:path';
import { binDir } from './program.mjs';

export function startInvoke(env, program = join(binDir, 'halvicor-invoke')) {
  const child = spawn(program, [], { env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
  const waiting = new Map();
  let nextId = 0;
  let stderr = '';
  const unanswered = [];
  child.stderr.on('data', (d) => (stderr += d));
  createInterface({ input: child.stdout }).on('line', (line) => {
    const { id, ...message } = JSON.parse(line);
    if (id === undefined) {
      unanswered.push(message);
      return;
    }
    waiting.get(id)?.(message);
    waiting.delete(id);
  });
  const exited = new Promise((done) => child.on('exit', done));

  const send = (request) => {
    const id = ++nextId;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      child.stdin.write(`${JSON.stringify({ ...request, id })}\n`);
    });
  };

  return {
    /** One facility call; resolves {reply} or {error}. */
    facility: (name, args) => send({ facility: name, args }),
    /** One command call; resolves {reply} or {error}. */
    command: (cmd, args = {}) => send({ cmd, args }),
    stderr: () => stderr,
    /** The lines that answer no call (events, the last line of an exit), in order. */
    unanswered: () => unanswered,
    /** Resolves the exit status. */
    exited,
    pid: child.pid,
    kill: (signal) => child.kill(signal),
    async stop() {
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGKILL'), 60_000);
      await exited;
      clearTimeout(timer);
    },
  };
}
