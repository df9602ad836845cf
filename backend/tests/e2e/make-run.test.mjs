// The program as `make run` starts it, tried as a newcomer would: the same
// script (scripts/run-program) with a display, data folder, run folder and
// ports of its own, and nothing else started by the test. Everything a
// feature needs must then be there: live peers behind the stand-in's tunnels
// (one of them down), a connectivity check for node measurements, a stand-in
// core that sees traffic in both capture modes, a free test service that can
// be connected, a signed release that installs and restarts the program, and
// catalog icons the web engine loads. Stopping the script stops all of it.
// Screenshots in English and Persian go to artefacts/.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { demoAccount } from '../../../frontend/stand-in/index.mjs';
import { attribute, clickOn, reachStandIn, screenshot, signIn, text } from './page-dom.mjs';
import { binDir, freePort, newDataHome, until } from './program.mjs';

const root = resolve(import.meta.dirname, '../../..');
const artefacts = join(import.meta.dirname, 'artefacts');
// Peers, stand-in and program start one after the other; a loaded machine takes its time.
const startLimit = 180_000;
const scanLimit = 90_000;
const connectLimit = 60_000;

// Isolation marks keep a figure and its unit together in right-to-left text.
const plain = (value) => value?.replace(/[\u2066-\u2069]/g, '') ?? null;

const words = {
  en: { noResponse: 'No response', testing: 'Testing…', untested: 'Not tested', connected: 'Connected', idle: 'Tap to connect', ms: /^[0-9]+(\.[0-9])? ms$/ },
  fa: { noResponse: 'بدون پاسخ', testing: 'در حال تست…', untested: 'تست‌نشده', connected: 'متصل', idle: 'برای اتصال بزنید', ms: /^[۰-۹]+(٫[۰-۹])? ms$/ },
};

/** The processes still running (not waiting to be reaped) with this environment entry, as pids. */
function processesWith(entry) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const zombie = /^\d+ \(.*\) Z /.test(readFileSync(`/proc/${name}/stat`, 'latin1'));
      if (!zombie && readFileSync(`/proc/${name}/environ`, 'latin1').split('\0').includes(entry)) found.push(Number(name));
    } catch {
      // gone meanwhile, or a kernel thread
    }
  }
  return found.filter((pid) => pid !== process.pid);
}

/** Starts scripts/run-program as `make run` does, with this run's own folders and ports. */
async function startRun() {
  const folder = mkdtempSync(join(tmpdir(), 'halvicor-e2e-make-run-'));
  const runFolder = join(folder, 'run');
  const tempDir = join(folder, 'tmp');
  mkdirSync(runFolder);
  mkdirSync(tempDir);
  const ports = [await freePort(), await freePort(), await freePort()];
  const debuggingPort = await freePort();
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  Object.assign(env, {
    XDG_DATA_HOME: newDataHome(),
    TMPDIR: tempDir,
    XDG_RUNTIME_DIR: tempDir,
    HALVICOR_RUN_FOLDER: runFolder,
    HALVICOR_STAND_IN_PORTS: ports.join(','),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debuggingPort}`,
  });
  const child = spawn(join(root, 'scripts/run-program'), [resolve(binDir, '..')], { cwd: root, env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((done) => child.on('exit', (code, signal) => done(code ?? signal)));
  return {
    child,
    exited,
    runFolder,
    tempDir,
    debuggingPort,
    mark: `HALVICOR_RUN_FOLDER=${runFolder}`,
    output: () => output,
    log: () => readFileSync(join(tempDir, 'pelvane-vpn-core.log'), 'utf8'),
    ready: () => JSON.parse(readFileSync(join(runFolder, 'stand-in-ready.json'), 'utf8')),
  };
}

/** The page of the program on `port`, once its engine answers; it may still be starting. */
async function attach(run) {
  const browser = await until(
    async () => {
      if (run.child.exitCode !== null) throw new Error(`run-program ended early:\n${run.output()}`);
      return chromium.connectOverCDP(`http://127.0.0.1:${run.debuggingPort}`, { noDefaults: true, timeout: 2000 }).catch(() => null);
    },
    'the program answers on its developer-tools port',
    startLimit,
  );
  const page = await until(() => browser.contexts().flatMap((c) => c.pages())[0], 'the page is there', 30_000);
  await page.waitForLoadState('load');
  return { browser, page };
}

describe('the program as `make run` starts it', () => {
  let run;
  let browser;
  let page;
  let bases;

  const shot = (name) => screenshot(page, artefacts, name);
  const settingsOf = () => page.evaluate(() => JSON.parse(localStorage.getItem('settings') ?? '{}'));

  /** Reloads the page in `locale` with these settings merged into the stored ones. */
  async function reloadWith(locale, settings = {}) {
    await page.evaluate(
      ([l, s]) => {
        localStorage.setItem('locale', l);
        localStorage.setItem('settings', JSON.stringify({ ...JSON.parse(localStorage.getItem('settings') ?? '{}'), ...s }));
      },
      [locale, settings],
    );
    await page.reload();
    await reachStandIn(page, bases);
    await until(async () => (await attribute(page, 'html', 'lang')) === locale, `the page is in ${locale}`);
    await until(() => text(page, 'nav'), 'the signed-in layout shows', 30_000);
  }

  const openView = async (index, what) => {
    await clickOn(page, `nav > button:nth-of-type(${index})`, what);
  };

  const connectionStatus = () => text(page, '[data-testid=connection-status]');

  /**
   * Connects the selected route from the home screen, waits for its figures
   * (with `moving`, for traffic to show in them), then disconnects.
   */
  async function connectAndWatch(language, name, { moving }) {
    await openView(1, 'the connection view');
    await clickOn(page, '[data-testid=connect-button]', 'the connect button', 30_000);
    await until(async () => (await connectionStatus()) === words[language].connected, `${name} connects`, connectLimit);
    await until(() => text(page, '[data-testid=connection-stats]'), `${name}: the figures show`, connectLimit);
    // The rates come from the growth of the counters: a figure above zero means they move.
    const rate = moving && await until(
      async () => {
        const shown = plain(await text(page, '[data-testid=rate-download]'));
        return shown && /[1-9]/.test(shown.replace(/[۰-۹]/g, (d) => String('۰۱۲۳۴۵۶۷۸۹'.indexOf(d)))) && shown;
      },
      `${name}: the download rate moves`,
      connectLimit,
    );
    await shot(`make-run-${name}-${language}`);
    await clickOn(page, '[data-testid=connect-button]', 'the disconnect button');
    await until(async () => (await connectionStatus()) === words[language].idle, `${name} disconnects`, connectLimit);
    return rate;
  }

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    run = await startRun();
    ({ browser, page } = await attach(run));
    bases = run.ready().baseUrls;
    await reachStandIn(page, bases);
    await page.evaluate(() => localStorage.setItem('locale', 'en'));
    await page.reload();
    await reachStandIn(page, bases);
    await signIn(page, demoAccount);
    await until(() => text(page, 'nav'), 'the signed-in layout shows', 30_000);
  });

  after(async () => {
    await browser?.close().catch(() => {});
    if (run && run.child.exitCode === null) {
      run.child.kill('SIGTERM');
      await run.exited;
    }
  });

  test('no test build reaches the brand: no telemetry starts and updates come from the stand-in', async () => {
    const brandRequests = await page.evaluate(() =>
      performance.getEntriesByType('resource').map((e) => e.name).filter((name) => /pelvane\.example/.test(name)),
    );
    assert.deepEqual(brandRequests, []);
    assert.equal(await page.evaluate(() => typeof window.halvicorAnalytics), 'undefined', 'usage events never start');
    await until(() => /updater: manifest from https:\/\/127\.0\.0\.1:/.test(run.log()), 'the start check reads the stand-in manifest', 30_000);
    assert.doesNotMatch(run.log(), /pelvane\.example\/files/);
  });

  for (const language of ['en', 'fa']) {
    test(`"Test all" shows live figures for the three peers and "No response" for the one that is down (${language})`, async (t) => {
      if (language !== 'en') await reloadWith(language);
      await openView(2, 'the servers view');
      const rows = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('[data-testid=tunnel-row]')].map((row) => ({
            main: row.querySelector('[data-testid=probe-main]')?.textContent ?? null,
            detail: row.querySelector('[data-testid=probe-detail]')?.textContent ?? null,
          })),
        );
      await until(async () => (await rows()).length === 4, 'the four tunnels are listed', 30_000);
      await clickOn(page, '[data-testid=test-all]', 'Test all');
      await until(async () => (await attribute(page, '[data-testid=test-all]', 'disabled')) !== null, 'the scan starts');
      const done = await until(
        async () => {
          const shown = await rows();
          const settled = shown.every((r) => r.main !== null && !(r.detail ?? '').includes(words[language].testing));
          return settled && (await attribute(page, '[data-testid=test-all]', 'disabled')) === null && shown;
        },
        'every tunnel shows its result',
        scanLimit,
      );
      for (const row of done) t.diagnostic(`${row.main} | ${plain(row.detail) ?? ''}`);
      const mains = done.map((r) => plain(r.main));
      const { ms, noResponse } = words[language];
      assert.equal(mains.filter((m) => ms.test(m)).length, 3, `three round trips: ${mains}`);
      assert.deepEqual(mains.filter((m) => !ms.test(m)), [noResponse]);
      await shot(`make-run-test-all-${language}`);
    });
  }

  test("the subscription's nodes are measured through the stand-in core", async () => {
    await reloadWith('en');
    await openView(2, 'the servers view');
    const results = () =>
      page.evaluate(() => [...document.querySelectorAll('[data-testid=node-row]')].map((row) => row.children[2]?.textContent ?? null));
    await clickOn(page, '[data-testid=node-list] button', "the subscription's Test all");
    const shown = await until(
      async () => {
        const now = await results();
        return now.length > 0 && now.every((r) => r !== words.en.testing && r !== words.en.untested) && now;
      },
      'every node shows its result',
      scanLimit,
    );
    for (const result of shown) assert.match(result, words.en.ms);
    await page.evaluate(() => document.querySelector('[data-testid=connection-card]')?.scrollIntoView({ block: 'start' }));
    await shot('make-run-servers-en');
  });

  for (const mode of ['tun', 'proxy']) {
    test(`a subscription node connects in ${mode === 'tun' ? 'virtual-adapter' : 'system-proxy'} mode with moving statistics`, async () => {
      await reloadWith('en', { xrayMode: mode, selection: { serviceId: 101, connectionId: 202, tunnelId: null, nodeId: 'n1' } });
      await until(async () => /Node 1/.test((await text(page, '[data-testid=pick-second]')) ?? ''), 'Node 1 is the route', 30_000);
      await connectAndWatch('en', `node-${mode}`, { moving: true });
    });
  }

  test('the free test service comes with a route and connects', async () => {
    await reloadWith('en');
    await openView(1, 'the connection view');
    await clickOn(page, '[data-testid=home-free-test]', 'the free test button', 30_000);
    await clickOn(page, '[data-testid=test-option]', 'the first kind of test', 30_000);
    await clickOn(page, '[data-testid=test-create]', 'Activate');
    await until(() => text(page, '[data-testid=test-created]'), 'the test service is made', 30_000);
    await clickOn(page, '[data-testid=free-test-dialog] button:not([data-testid])', 'Close');
    const selection = await until(
      async () => {
        const { selection: chosen } = await settingsOf();
        return chosen?.serviceId >= 900 && chosen.connectionId !== null && chosen;
      },
      'the new service and its connection are the route',
      30_000,
    );
    assert.ok(selection.tunnelId !== null, JSON.stringify(selection));
    // A WireGuard route through the stand-in SDK, which reports a handshake and no traffic.
    await connectAndWatch('en', 'free-test', { moving: false });
  });

  for (const language of ['en', 'fa']) {
    test(`the home screen's apps card shows the catalog icon the stand-in serves (${language})`, async () => {
      await reloadWith(language, { split: { mode: 'allow', apps: ['SkyforgeArena.exe', 'stonefield.exe'], excludedIps: [] } });
      await openView(1, 'the connection view');
      const icon = await until(
        () =>
          page.evaluate(() => {
            const image = document.querySelector('[data-testid=split-icons] img');
            return image?.complete ? { width: image.naturalWidth, src: image.getAttribute('src') } : null;
          }),
        'the icon has loaded or failed',
        30_000,
      );
      assert.ok(icon.width > 0, `the icon loaded: ${JSON.stringify(icon)}`);
      assert.match(icon.src, /^https:\/\/127\.0\.0\.1:\d+\/app-icons\/skyforge\.svg$/);
      await page.evaluate(() => document.querySelector('[data-testid=split-summary]').scrollIntoView({ block: 'center' }));
      await shot(`make-run-apps-card-${language}`);
    });
  }

  test('a newer signed release is offered, downloads, installs, and the program comes back under the same run', async () => {
    await reloadWith('en');
    const banner = '[data-testid=update-banner]';
    await until(async () => (await attribute(page, banner, 'data-phase')) === 'available', 'the release is offered', 30_000);
    const version = JSON.parse(readFileSync(join(root, 'config/app.json'), 'utf8')).identity.version;
    const next = version.replace(/\d+$/, (patch) => String(Number(patch) + 1));
    assert.match(await text(page, banner), new RegExp(next.replace(/\./g, '\\.')));
    await shot('make-run-update-en');
    const startsBefore = [...run.log().matchAll(/=== Halvicor start \(pid (\d+)\)/g)].length;
    await clickOn(page, '[data-testid=update-install]', 'Install');
    const installed = join(run.tempDir, 'halvicor-update-installed');
    await until(() => existsSync(installed), 'the package ran', 60_000);
    assert.equal(readFileSync(installed, 'utf8'), `${next}\n`);
    assert.match(run.log(), new RegExp(`updater: version ${next.replace(/\./g, '\\.')} verified with key [0-9A-F]{16}`));
    await until(() => [...run.log().matchAll(/=== Halvicor start \(pid (\d+)\)/g)].length > startsBefore, 'the program starts again', 60_000);
    await browser.close().catch(() => {});
    ({ browser, page } = await attach(run));
    assert.equal(run.child.exitCode, null, 'the run goes on with the restarted program');
    await reachStandIn(page, bases);
    await until(() => text(page, 'nav'), 'the restarted program is still signed in', 30_000);
  });

  test('stopping the run stops everything it started', async () => {
    assert.ok(processesWith(run.mark).length > 0, 'the run is going');
    await browser.close().catch(() => {});
    run.child.kill('SIGTERM');
    await run.exited;
    await until(() => processesWith(run.mark).length === 0, 'nothing of the run is left', 30_000).catch(() => {
      throw new Error(`still running: ${processesWith(run.mark).join(' ')}`);
    });
  });
});
