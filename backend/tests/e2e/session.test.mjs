// One customer's session through the real program: the test build of the page,
// the account-service stand-in, the stand-in SDK beside the program. Signs in
// on the sign-in screen, connects the first WireGuard route, waits for the
// handshake and the traffic figures, disconnects, connects again in Persian
// and quits through the tray and the page's quit confirmation. Screenshots of
// the sign-in and home screens in both languages, and of the quit question,
// go to artefacts/.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { chooseTrayItem, startTrayHost, trayIcon } from './desktop.mjs';
import {
  attribute,
  clickOn,
  reachStandIn as reachStandInAt,
  reloadIn as reloadPageIn,
  screenshot as screenshotInto,
  signIn,
  text,
} from './page-dom.mjs';
import { binDir, journalCalls, startDisplay, startProgram, until } from './program.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');

const statusIs = (page, status) => async () =>
  (await attribute(page, '[data-testid=status-pill]', 'data-status')) === status;

const screenshot = (page, name) => screenshotInto(page, artefacts, name);

describe('a session through the program', () => {
  let display;
  let trayHost;
  let standIn;
  let program;
  let stateFile;
  let journalFile;

  // What the stand-in SDK reports: no handshake until `handshake`, then counters that grow.
  const sdkState = { handshake: -1, tx: 0, rx: 0 };
  const writeState = () =>
    writeFileSync(stateFile, `${sdkState.handshake},${sdkState.tx},${sdkState.rx},0.0,42\n`);
  let traffic;

  // The page's own bridge is the only one: a second channel on the transport
  // would take its replies. The program's state is read from its log and the
  // SDK's journal instead.
  const sdkCalls = () => journalCalls(journalFile);

  // After a start or a reload: the test build of the page reaches the stand-in this test started.
  const reachStandIn = () => reachStandInAt(program.page, standIn.baseUrls);
  const reloadIn = (locale) => reloadPageIn(program.page, standIn.baseUrls, locale);

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    standIn = await startStandIn();
    display = await startDisplay();
    trayHost = await startTrayHost(display.name);
    program = await startProgram(display.name, {
      env: (tempDir) => {
        stateFile = join(tempDir, 'sdk-state.txt');
        journalFile = join(tempDir, 'sdk-journal.jsonl');
        writeState();
        return {
          HALVICOR_TEST_CA_FILE: standIn.caFile,
          WIRESOCK_SDK_DLL: join(binDir, 'wgbooster.dll'),
          HALVICOR_SDK_JOURNAL: journalFile,
          HALVICOR_SDK_STATE_FILE: stateFile,
          HALVICOR_INTERNET_SETTINGS: join(tempDir, 'internet-settings.json'),
        };
      },
    });
    await trayIcon(display.name);
    await reachStandIn();
  });

  after(async () => {
    clearInterval(traffic);
    await program?.stop();
    trayHost?.stop();
    display?.stop();
    await standIn?.stop();
  });

  test('the sign-in screen in Persian and in English', async () => {
    const { page } = program;
    await until(() => text(page, 'form'), 'the sign-in screen shows');
    assert.equal(await attribute(page, 'html', 'dir'), 'rtl');
    assert.equal(await text(page, '[data-testid=window-title]'), 'Halvicor');
    await screenshot(page, 'sign-in-fa');

    await reloadIn('en');
    await until(async () => (await text(page, 'form'))?.includes('Sign in'), 'the English sign-in screen shows');
    assert.equal(await attribute(page, 'html', 'dir'), 'ltr');
    await screenshot(page, 'sign-in-en');
  });

  test('signs in with the password and lands on the home screen', async () => {
    const { page } = program;
    await signIn(page, demoAccount);
    await until(() => text(page, 'nav'), 'the signed-in layout shows');
    assert.equal(await attribute(page, 'nav button[aria-current=page]', 'aria-current'), 'page');
    assert.match(await text(page, 'nav button[aria-current=page]'), /^Connection/);
    await until(() => text(page, '[data-testid=plan-summary]'), 'the chosen service shows');
    assert.equal(await text(page, '[data-testid=status-pill]'), 'Not connected');
    assert.equal(standIn.requests.find((r) => r.path === '/auth/login')?.status, 200);
  });

  test('connects the WireGuard route, waits for the handshake and shows the traffic', async () => {
    const { page } = program;
    await clickOn(page, '[data-testid=connect-button]');
    await until(statusIs(page, 'connecting'), 'connecting');
    // Up in the SDK, but without a handshake the page keeps waiting.
    await until(() => /connect: tunnel up \(local ip 10\.66\.0\.2\)\n/.test(program.log()), 'the tunnel is up');
    // A second of polls without a handshake changes nothing (on a busy machine
    // fewer polls, never a wrong state).
    await sleep(1200);
    assert.equal(await attribute(page, '[data-testid=status-pill]', 'data-status'), 'connecting');

    sdkState.handshake = 1;
    writeState();
    traffic = setInterval(() => {
      sdkState.tx += 64 * 1024;
      sdkState.rx += 256 * 1024;
      writeState();
    }, 250);
    await until(statusIs(page, 'connected'), 'connected');
    assert.equal(await text(page, '[data-testid=connection-status]'), 'Connected');

    await until(() => text(page, '[data-testid=connection-stats]'), 'the figures show');
    const stats = await text(page, '[data-testid=connection-stats]');
    assert.match(stats, /10\.66\.0\.2/);
    assert.match(stats, /42/);
    await until(
      async () => /[1-9]/.test((await text(page, '[data-testid=rate-download]')) ?? ''),
      'the download rate shows traffic',
      10000,
    );
    await screenshot(page, 'home-en');

    const calls = sdkCalls();
    assert.ok(calls.some((call) => /create_tunnel_ex$/.test(call)), calls.join(' '));
    assert.ok(calls.some((call) => /start_tunnel$/.test(call)), calls.join(' '));
    assert.ok(!readFileSync(journalFile, 'utf8').includes('PrivateKey'), 'no configuration text in the journal');
  });

  test('disconnects', async () => {
    const { page } = program;
    await clickOn(page, '[data-testid=connect-button]');
    await until(statusIs(page, 'idle'), 'disconnected');
    await until(() => /disconnect: tunnel down\n/.test(program.log()), 'the tunnel is down');
    assert.ok(sdkCalls().some((call) => /stop_tunnel$/.test(call)), sdkCalls().join(' '));
  });

  test('in Persian the home screen runs right to left; quitting while connected asks first', async () => {
    const { page } = program;
    await reloadIn('fa');
    await until(() => text(page, '[data-testid=plan-summary]'), 'the home screen shows again');
    assert.equal(await attribute(page, 'html', 'dir'), 'rtl');
    assert.equal(await page.evaluate(() => document.querySelector('[data-testid=titlebar-move-area]').parentElement.dir), 'ltr');
    const navOnTheRight = await page.evaluate(() => {
      const nav = document.querySelector('nav').getBoundingClientRect();
      return nav.left > window.innerWidth / 2;
    });
    assert.equal(navOnTheRight, true);

    await clickOn(page, '[data-testid=connect-button]');
    await until(statusIs(page, 'connected'), 'connected again');
    await screenshot(page, 'home-fa');

    await chooseTrayItem(display.name, 1);
    await until(() => page.evaluate(() => document.querySelector('[role=dialog]') !== null), 'the page asks');
    await screenshot(page, 'quit-fa');
    // The program may end before the click has been acknowledged.
    await clickOn(page, '[data-testid=quit-confirm]').catch(() => {});
    assert.equal(await program.exited, 0);
    assert.match(program.log(), /disconnect: tunnel down\n$/);
  });
});
