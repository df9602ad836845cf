// Starts the real program under a private X server with a private temporary
// folder, and connects to its web engine over the remote-debugging port.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';

export const binDir = resolve(process.env.HALVICOR_BIN_DIR ?? join(import.meta.dirname, '../../../build/bin'));
export const programPath = join(binDir, 'halvicor');

export async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// With `framebuffer`, the X server keeps the screen in a file that
// desktop.mjs reads pixels from (`framebuffer` names its folder).
export async function startDisplay({ framebuffer = false } = {}) {
  const folder = framebuffer ? mkdtempSync(join(tmpdir(), 'halvicor-e2e-screen-')) : null;
  for (let display = 140; display < 180; display++) {
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) continue;
    // The server writes its display number to descriptor 3 once it accepts
    // clients; its socket file shows earlier, while a client is still refused.
    const args = [`:${display}`, '-screen', '0', '1400x900x24', '-nolisten', 'tcp', '-displayfd', '3'];
    if (folder) args.push('-fbdir', folder);
    const xvfb = spawn('Xvfb', args, { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let hang;
    const started = await new Promise((done) => {
      // Only ends a server that hangs: a busy machine may take many seconds.
      hang = setTimeout(() => done('hung'), 60_000);
      let written = '';
      xvfb.stdio[3].on('data', (chunk) => {
        written += chunk;
        if (written.includes('\n')) done('ready');
      });
      xvfb.on('exit', () => done('ended'));
      xvfb.on('error', () => done('ended'));
    }).finally(() => clearTimeout(hang));
    xvfb.stdio[3].destroy();
    if (started === 'ready') return { name: `:${display}`, framebuffer: folder, stop: () => xvfb.kill() };
    xvfb.kill();
    if (started === 'hung') throw new Error(`the X server for :${display} did not start`);
    // Taken meanwhile by another server: the next number.
  }
  throw new Error('no X display could be started');
}

export function programEnv(display, tempDir, extra = {}) {
  return {
    ...process.env,
    DISPLAY: display,
    TMPDIR: tempDir,
    XDG_RUNTIME_DIR: tempDir,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QT_XCB_GL_INTEGRATION: 'none',
    QT_QUICK_BACKEND: 'software',
    ...extra,
  };
}

// A fresh per-user data home: what the program keeps for the user (the store
// file, the web view's data) goes below it, never into the real home.
// The stand-in SDK's call journal: one JSON record a line, oldest first.
export const readJournal = (file) =>
  readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));

// The SDK calls the journal names, in order.
export const journalCalls = (file) =>
  readJournal(file)
    .map((entry) => entry.call)
    .filter(Boolean);

export const newDataHome = () => mkdtempSync(join(tmpdir(), 'halvicor-e2e-data-'));

// `env` adds to the program's environment; a function of the temporary folder
// may give it. Each start has a data home of its own unless `dataHome` names
// one, such as that of an earlier start to see what it kept.
export async function startProgram(display, { env = {}, dataHome = newDataHome() } = {}) {
  const tempDir = mkdtempSync(join(tmpdir(), 'halvicor-e2e-'));
  const port = await freePort();
  const extra = { XDG_DATA_HOME: dataHome, ...(typeof env === 'function' ? env(tempDir) : env) };
  const child = spawn(programPath, [], {
    env: programEnv(display, tempDir, {
      ...extra,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((done) => child.on('exit', (code) => done(code)));

  let browser;
  for (let i = 0; i < 100 && !browser; i++) {
    try {
      browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true, timeout: 2000 });
    } catch {
      if (child.exitCode !== null) throw new Error(`the program ended early:\n${output}`);
      await sleep(200);
    }
  }
  if (!browser) throw new Error(`no remote-debugging endpoint:\n${output}`);
  const page = await until(() => browser.contexts().flatMap((c) => c.pages())[0], 'the program shows its page');
  await page.waitForLoadState('load');
  // One channel for every call: a second channel on the transport would take
  // the first one's messages. Installed again in every document the page loads.
  // The page's script, which opens the page's own channel, runs only after the
  // document's first paint, so the test's channel is opened once the page has
  // started (the test build then says so), never before the
  // page's, which would take its messages.
  const installBridge = () => {
    let bridge;
    window.__halvicorEvents = [];
    const pageStarted = () =>
      new Promise((done) => {
        if (window.__halvicorStarted === true) done();
        else window.addEventListener('halvicor:started', () => done(), { once: true });
      });
    window.__halvicorBridge = () =>
      (bridge ??= pageStarted().then(
        () =>
          new Promise((done) =>
            new QWebChannel(qt.webChannelTransport, (channel) => {
              channel.objects.halvicor.event.connect((name, payload) =>
                window.__halvicorEvents.push({ name, payload: JSON.parse(payload) }),
              );
              done(channel.objects.halvicor);
            }),
          ),
      ));
  };
  await page.addInitScript(installBridge);
  await page.evaluate(installBridge);
  // An answer given at once is the call's own return; one given later comes
  // by the reply signal. `via` says which.
  const callVia = (kind, name, argsJson) =>
    page.evaluate(
      ([k, n, a]) =>
        window.__halvicorBridge().then(
          (bridge) =>
            new Promise((done) => {
              const id = `e2e-${Math.random()}`;
              const answer = (replyId, ok, payload) => {
                if (replyId !== id) return;
                bridge.reply.disconnect(answer);
                done({ via: 'reply', ok, payload: JSON.parse(payload) });
              };
              bridge.reply.connect(answer);
              bridge.call(id, k, n, a, (returned) => {
                if (!returned) return;
                bridge.reply.disconnect(answer);
                done({ via: 'return', ok: returned[0], payload: JSON.parse(returned[1]) });
              });
            }),
        ),
      [kind, name, argsJson],
    );
  const callWithText = async (kind, name, argsJson) => {
    const { ok, payload } = await callVia(kind, name, argsJson);
    return { ok, payload };
  };

  return {
    tempDir,
    dataHome: extra.XDG_DATA_HOME,
    page,
    pid: child.pid,
    // The web engine's remote-debugging port; a program restarted by itself opens the same one.
    debuggingPort: port,
    exited,
    output: () => output,
    log: () => readFileSync(join(tempDir, 'pelvane-vpn-core.log'), 'utf8'),
    // One call over the page's bridge; resolves { ok, payload }.
    call: (kind, name, args = {}) => callWithText(kind, name, JSON.stringify(args)),
    // The same with the arguments' JSON text as given, such as one no encoder writes.
    callWithText,
    // One call; resolves { via: 'return' | 'reply', ok, payload }.
    callVia: (kind, name, args = {}) => callVia(kind, name, JSON.stringify(args)),
    // Back-end events from now on, collected in the page; read them with events().
    listen: () =>
      page.evaluate(() =>
        window.__halvicorBridge().then(() => {
          window.__halvicorEvents = [];
        }),
      ),
    events: () => page.evaluate(() => window.__halvicorEvents),
    async stop() {
      await browser.close().catch(() => {});
      // SIGTERM lets the program clean up; its cores are ended first all the
      // same, so that none outlives a program that no longer answers.
      if (child.exitCode === null) for (const core of childrenNamed(child.pid, 'xray')) process.kill(core);
      child.kill('SIGTERM');
      await exited;
    },
  };
}

// The pids of the living children of `pid` called `name`.
export function childrenNamed(pid, name) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const [, comm, state, parent] = /^\d+ \((.*)\) (\S) (\d+)/.exec(readFileSync(`/proc/${entry}/stat`, 'utf8'));
      if (comm === name && state !== 'Z' && Number(parent) === pid) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

// Polls `check` until it gives a truthy value, which it returns. The limit
// only ends a wait that hangs: a busy machine may take many seconds.
export async function until(check, what, limit = 60_000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await sleep(100);
  }
}

export function windowProperties(display) {
  const env = { ...process.env, DISPLAY: display };
  const id = spawnSync('xwininfo', ['-name', 'Halvicor'], { env, encoding: 'utf8' });
  const match = /Window id: (0x[0-9a-f]+)/.exec(id.stdout);
  if (!match) return null;
  const props = spawnSync('xprop', ['-id', match[1]], { env, encoding: 'utf8' }).stdout;
  return { info: id.stdout, props };
}
