// Starts the real program under a private X server with a private temporary
// folder, and connects to its web engine over the remote-debugging port.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';

export const binDir = resolve(process.env.HALVICOR_BIN_DIR ?? join(import.meta.dirname, '../../../build/bin'));
export const programPath = join(binDir, 'halvicor');

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

export async function startDisplay() {
  for (let display = 140; display < 180; display++) {
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) continue;
    const xvfb = spawn('Xvfb', [`:${display}`, '-screen', '0', '1400x900x24', '-nolisten', 'tcp'], {
      stdio: 'ignore',
    });
    for (let i = 0; i < 50; i++) {
      if (existsSync(`/tmp/.X11-unix/X${display}`)) return { name: `:${display}`, stop: () => xvfb.kill() };
      await sleep(100);
    }
    xvfb.kill();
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

export async function startProgram(display) {
  const tempDir = mkdtempSync(join(tmpdir(), 'halvicor-e2e-'));
  const port = await freePort();
  const child = spawn(programPath, [], {
    env: programEnv(display, tempDir, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` }),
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
  let page;
  for (let i = 0; i < 50 && !page; i++) {
    page = browser.contexts().flatMap((c) => c.pages())[0];
    if (!page) await sleep(100);
  }
  await page.waitForLoadState('load');

  return {
    tempDir,
    page,
    exited,
    output: () => output,
    log: () => readFileSync(join(tempDir, 'pelvane-vpn-core.log'), 'utf8'),
    // One call over the page's bridge; resolves { ok, payload }.
    call: (kind, name, args = {}) =>
      page.evaluate(
        ([k, n, a]) =>
          new Promise((done) => {
            const id = `e2e-${Math.random()}`;
            new QWebChannel(qt.webChannelTransport, (channel) => {
              const bridge = channel.objects.halvicor;
              bridge.reply.connect((replyId, ok, payload) => {
                if (replyId === id) done({ ok, payload: JSON.parse(payload) });
              });
              bridge.call(id, k, n, JSON.stringify(a));
            });
          }),
        [kind, name, args],
      ),
    async stop() {
      await browser.close().catch(() => {});
      child.kill('SIGTERM');
      await exited;
    },
  };
}

export function windowProperties(display) {
  const env = { ...process.env, DISPLAY: display };
  const id = spawnSync('xwininfo', ['-name', 'Halvicor'], { env, encoding: 'utf8' });
  const match = /Window id: (0x[0-9a-f]+)/.exec(id.stdout);
  if (!match) return null;
  const props = spawnSync('xprop', ['-id', match[1]], { env, encoding: 'utf8' }).stdout;
  return { info: id.stdout, props };
}
