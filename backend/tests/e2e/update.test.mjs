// The settings screen and the self-update through the real program, against
// the account-service stand-in's signed releases on its three hosts: installs
// the stand-in SDK through the driver panel (a signed installer served where
// the service says), refuses a package changed after signing, switches the
// language and the theme, installs a signed release and comes back restarted
// in the kept language and theme, then refuses a release signed with another
// key and offers nothing for the running version. The settings screen and
// each face of the update notice, in Persian and in English, go to artefacts/.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { initAnswer } from '../../../frontend/stand-in/service-catalog.mjs';
import { attribute, clickOn, reachStandIn, screenshot as screenshotInto, signIn, text } from './page-dom.mjs';
import { binDir, startDisplay, startProgram, until } from './program.mjs';
import { makeCodeSigningPki, serveInstaller, signedSdkInstaller } from './signed-sdk-installer.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');
const settingsView = 'nav > button:nth-of-type(5)';
const banner = '[data-testid=update-banner]';

const phase = (page) => attribute(page, banner, 'data-phase');
const isDark = (page) => page.evaluate(() => document.documentElement.classList.contains('dark'));
const driverState = (page) => attribute(page, '[data-testid=driver-status]', 'data-state');

/** Clicks the element with this test id once it is scrolled into the middle of its scrolling area. */
async function press(page, testId) {
  await until(
    () =>
      page.evaluate((id) => {
        const element = document.querySelector(`[data-testid=${id}]`);
        element?.scrollIntoView({ block: 'center', behavior: 'instant' });
        return element !== null;
      }, testId),
    `${testId} is there`,
  );
  await clickOn(page, `[data-testid=${testId}]`, testId);
}

/** Opens the select `testId` and clicks its option `label`. */
async function choose(page, testId, label) {
  await press(page, testId);
  const option = await until(
    () =>
      page.evaluate((wanted) => {
        const found = [...document.querySelectorAll('[role=option]')].find((o) => o.textContent.trim() === wanted);
        if (!found) return null;
        const { x, y, width, height } = found.getBoundingClientRect();
        return width > 0 ? { x: x + width / 2, y: y + height / 2 } : null;
      }, label),
    `the option ${label}`,
  );
  await page.mouse.click(option.x, option.y);
}

/** Opens the settings view and waits for its driver panel to know the driver. */
async function openSettings(page) {
  await clickOn(page, settingsView, 'the settings view');
  await until(() => driverState(page), 'the driver panel shows a state', 20_000);
}

/** The page of the program that restarted itself: the same remote-debugging port, a new process. */
async function attachAfterRestart(port) {
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true, timeout: 2000 });
      const page = await until(() => browser.contexts().flatMap((c) => c.pages())[0], 'the restarted page');
      await page.waitForLoadState('load');
      return { browser, page };
    } catch {
      await sleep(200);
    }
  }
  throw new Error(`the restarted program did not answer on port ${port}`);
}

describe('settings and the self-update through the program', () => {
  const serviceInstaller = initAnswer.apps.windows.installer.x64;
  let display;
  let standIn;
  let program;
  let installer;
  let signing;
  let sdkTarget;
  let restarted;

  const shot = (page, name) => screenshotInto(page, artefacts, name);
  const installedVersions = () => {
    const marker = join(program.tempDir, 'halvicor-update-installed');
    return existsSync(marker) ? readFileSync(marker, 'utf8').split('\n').filter(Boolean) : [];
  };
  const heldPackage = () => join(program.tempDir, 'halvicor-update');

  /** Presses the notice's install button and waits through the download until `until` phase. */
  async function installFromNotice(page, language) {
    await press(page, 'update-install');
    await until(async () => (await phase(page)) === 'downloading', 'the download starts');
    await until(async () => /[0-9۰-۹]/.test((await text(page, '[data-testid=update-progress]')) ?? ''), 'bytes arrive');
    assert.doesNotMatch(await text(page, '[data-testid=update-progress]'), /[%٪]/, 'no length was announced: bytes');
    await shot(page, `update-downloading-${language}`);
  }

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    signing = makeCodeSigningPki(mkdtempSync(join(tmpdir(), 'halvicor-e2e-signing-')));
    sdkTarget = join(mkdtempSync(join(tmpdir(), 'halvicor-e2e-program-files-')), 'WireSock', 'wgbooster.dll');
    installer = await serveInstaller(signedSdkInstaller(signing, join(binDir, 'wgbooster.dll'), sdkTarget));
    // The service names where the SDK installer is: the loopback server above.
    initAnswer.apps.windows.installer.x64 = installer.url;

    standIn = await startStandIn();
    // At start a release is offered by the third host only, its package changed after signing.
    standIn.updates.offer({ version: '1.2.7', onlyBase: 2, changedAfterSigning: true, slow: true });
    display = await startDisplay();
    program = await startProgram(display.name, {
      env: {
        HALVICOR_TEST_CA_FILE: standIn.caFile,
        HALVICOR_TEST_UPDATER_ENDPOINTS: standIn.updates.endpoints.join(' '),
        HALVICOR_TEST_UPDATER_PUBKEY: standIn.updates.publicKey,
        HALVICOR_CODE_SIGNING_ROOTS: signing.roots,
        WIRESOCK_SDK_DLL: sdkTarget,
        // Nothing lies beside "the program": the SDK is only where its installer puts it.
        HALVICOR_EXECUTABLE_DIR: '',
      },
    });
    await reachStandIn(program.page, standIn.baseUrls);
  });

  after(async () => {
    initAnswer.apps.windows.installer.x64 = serviceInstaller;
    await restarted?.browser.close().catch(() => {});
    if (restarted?.pid) {
      try {
        process.kill(restarted.pid);
      } catch {
        // already gone
      }
    }
    await program?.stop();
    display?.stop();
    await standIn?.stop();
    await installer?.stop();
    if (signing) rmSync(signing.folder, { recursive: true, force: true });
  });

  test('offers the release that only the third host serves, and shows the settings screen', async () => {
    const { page } = program;
    await signIn(page, demoAccount);
    await until(async () => (await phase(page)) === 'available', 'the update notice offers the release', 30_000);
    assert.match(await text(page, banner), /1\.2\.7/);
    const asked = standIn.updates.requests.filter((r) => r.path === '/files/app/latest.json').map((r) => r.base);
    assert.deepEqual(asked, [0, 1, 2], 'the hosts are asked in order until one answers');
    await shot(page, 'update-available-fa');

    await openSettings(page);
    assert.equal(await driverState(page), 'missing');
    await shot(page, 'settings-fa');
  });

  test('installs the stand-in SDK through the driver panel', async () => {
    const { page } = program;
    await press(page, 'driver-install');
    await until(async () => (await driverState(page)) === 'ready', 'the driver is ready', 30_000);
    assert.ok(await text(page, '[data-testid=driver-restart]'), 'the restart hint follows an installation');
    assert.ok(existsSync(sdkTarget));
    assert.match(program.log(), /install_sdk: sdk loaded from /);
  });

  test('refuses a package changed after signing: deleted, never run, and the failure shown', async () => {
    const { page } = program;
    await installFromNotice(page, 'fa');
    await until(async () => (await phase(page)) === 'error', 'the install fails', 30_000);
    assert.equal(await text(page, '[data-testid=update-error]'), 'the update package does not match its signature');
    assert.deepEqual(installedVersions(), []);
    assert.equal(existsSync(heldPackage()), false);
    assert.match(program.log(), /updater: package refused and deleted: the update package does not match its signature/);
    await shot(page, 'update-error-fa');
    await clickOn(page, `${banner} button`, 'the close button of the update notice');
    await until(async () => (await phase(page)) === null, 'the notice goes');
  });

  test('switches to English and the dark theme, and installs a signed release found by a check', async () => {
    const { page } = program;
    await choose(page, 'language-select', 'English');
    await until(async () => (await attribute(page, 'html', 'dir')) === 'ltr', 'the page reads left to right');
    await choose(page, 'theme-select', 'Dark');
    await until(() => isDark(page), 'the dark theme');
    await page.evaluate(() => document.querySelector('main')?.scrollTo(0, 0));
    await shot(page, 'settings-en');

    standIn.updates.offer({ version: '1.2.7', slow: true });
    await press(page, 'update-check');
    await until(async () => (await phase(page)) === 'available', 'the checked release is offered');
    await shot(page, 'update-available-en');

    await installFromNotice(page, 'en');
    assert.equal(await program.exited, 0, 'the program restarts through its normal exit');
    assert.deepEqual(installedVersions(), ['1.2.7'], 'the verified package ran once');
    assert.equal(existsSync(heldPackage()), false);
    assert.match(program.log(), /updater: version 1\.2\.7 verified with key [0-9A-F]{16}/);

    restarted = await attachAfterRestart(program.debuggingPort);
    const starts = () => [...program.log().matchAll(/=== Halvicor start \(pid (\d+)\)/g)].map((m) => Number(m[1]));
    await until(() => starts().length === 2, 'the restarted program writes its banner');
    restarted.pid = starts()[1];
    assert.notEqual(restarted.pid, program.pid);
  });

  test('comes back signed in, in English and dark, and refuses a release signed with another key', async () => {
    const { page } = restarted;
    await reachStandIn(page, standIn.baseUrls);
    await until(async () => (await attribute(page, 'html', 'lang')) === 'en', 'the page is in English', 30_000);
    assert.equal(await isDark(page), true);
    await until(async () => (await phase(page)) === 'available', 'the start check offers 1.2.7 again', 30_000);

    standIn.updates.offer({ version: '1.2.8', signedBy: 'stranger' });
    await openSettings(page);
    await press(page, 'update-check');
    await until(async () => /1\.2\.8/.test((await text(page, banner)) ?? ''), 'the release signed by another key is offered');
    await press(page, 'update-install');
    await until(async () => (await phase(page)) === 'error', 'the install fails', 30_000);
    assert.match(
      await text(page, '[data-testid=update-error]'),
      /^the update is signed with key [0-9A-F]{16}, not with the configured key [0-9A-F]{16}$/,
    );
    assert.deepEqual(installedVersions(), ['1.2.7']);
    await shot(page, 'update-error-en');

    // The running release itself is not offered again.
    await clickOn(page, `${banner} button`, 'the close button of the update notice');
    standIn.updates.offer({ version: '1.2.6' });
    await press(page, 'update-check');
    await until(async () => (await text(page, '[data-testid=update-status]')) === 'You are on the latest version', 'up to date');
    assert.equal(await phase(page), null);
  });
});
