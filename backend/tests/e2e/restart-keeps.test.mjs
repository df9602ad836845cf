// What the program keeps from one start to the next on the same per-user data
// folder: the sign-in (the store file), and the language, the settings and the
// dismissed announcement (the web view's local storage); the sign-in also
// outlives a restart of the account service on its own data folder. Each start
// quits as a user would, through the tray or the title bar.
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { chooseTrayItem, startTrayHost, trayIcon } from './desktop.mjs';
import { attribute, clickOn, closeToTheEnd, reachStandIn, reloadIn, signIn, text } from './page-dom.mjs';
import { newDataHome, startDisplay, startProgram, until } from './program.mjs';

// What the page keeps in local storage, as it stored it. (Where the test build
// of the page last reached the service depends on how soon the test pointed
// it at the stand-in, so that address is left out.)
const storedByThePage = (page) =>
  page.evaluate(() =>
    Object.fromEntries(['locale', 'settings', 'announcementsSeen'].map((key) => [key, localStorage.getItem(key)])),
  );

const isDark = (page) => page.evaluate(() => document.documentElement.classList.contains('dark'));

describe('what the program keeps across starts', () => {
  const standInData = mkdtempSync(join(tmpdir(), 'halvicor-e2e-stand-in-'));
  const dataHome = newDataHome();
  const userFolder = join(dataHome, 'net.ostravel.desktop');
  let display;
  let trayHost;
  let standIn;
  let program;
  let kept;

  before(async () => {
    standIn = await startStandIn({ dataDir: standInData });
    display = await startDisplay();
    trayHost = await startTrayHost(display.name);
  });

  after(async () => {
    await program?.stop();
    trayHost?.stop();
    display?.stop();
    await standIn?.stop();
  });

  const start = async () => {
    program = await startProgram(display.name, { env: { HALVICOR_TEST_CA_FILE: standIn.caFile }, dataHome });
    await trayIcon(display.name);
    await reachStandIn(program.page, standIn.baseUrls);
    return program.page;
  };

  // Signed in: the layout with the navigation and the service's plan, and no password asked for.
  const signedInHome = async (page) => {
    await until(() => text(page, '[data-testid=plan-summary]'), 'the home screen shows the service', 30_000);
    assert.ok(await text(page, 'nav'));
    assert.equal(await page.evaluate(() => document.querySelector('input[type=password]')), null);
  };

  const logins = () => standIn.requests.filter((r) => r.path === '/auth/login').length;

  test('signs in, dismisses the announcement, turns to English and the dark theme, and quits', async () => {
    const page = await start();
    await signIn(page, demoAccount);
    await signedInHome(page);

    await clickOn(page, '[data-testid=announcement] button', 'the announcement dismiss button');
    await until(async () => (await text(page, '[data-testid=announcements]')) === null, 'the announcement goes');

    // No screen offers the language or the theme yet: both are changed where
    // the page keeps them, and the page is reloaded to take them up.
    await page.evaluate(() => {
      const settings = JSON.parse(localStorage.getItem('settings'));
      localStorage.setItem('settings', JSON.stringify({ ...settings, theme: 'dark', minimizeToTray: false }));
    });
    await reloadIn(page, standIn.baseUrls, 'en');
    await signedInHome(page);
    assert.equal(await isDark(page), true);

    kept = await storedByThePage(page);
    assert.equal(kept.announcementsSeen, '[1]');
    assert.notEqual(JSON.parse(kept.settings).selection.serviceId, null, 'the page chose the service');

    await chooseTrayItem(display.name, 1);
    assert.equal(await program.exited, 0);
    assert.ok(existsSync(join(userFolder, 'session.json')));
    assert.ok(existsSync(join(userFolder, 'webview', 'Local Storage')), 'the web view keeps its data beside it');
  });

  test('the next start is signed in, in English and dark, without the dismissed announcement', async () => {
    const since = standIn.requests.length;
    const page = await start();
    await signedInHome(page);
    assert.equal(logins(), 1);
    assert.equal(await attribute(page, 'html', 'lang'), 'en');
    assert.equal(await attribute(page, 'html', 'dir'), 'ltr');
    assert.match(await text(page, 'nav button[aria-current=page]'), /^Connection/);
    assert.equal(await isDark(page), true);
    assert.deepEqual(await storedByThePage(page), kept);

    // The announcements come with the service's first answer of this start.
    await until(() => standIn.requests.slice(since).some((r) => r.path === '/init' && r.status === 200), 'init');
    await sleep(500);
    assert.equal(await text(page, '[data-testid=announcements]'), null);

    // The kept setting reached the back end: with minimize-to-tray off the
    // close ends the program although there is a tray.
    await closeToTheEnd(page);
    assert.equal(await program.exited, 0);
  });

  test('after the account service restarts on its own data, the next start is still signed in', async () => {
    const ports = standIn.baseUrls.map((address) => Number(new URL(address).port));
    await standIn.stop();
    standIn = await startStandIn({ dataDir: standInData, ports });
    const page = await start();
    await signedInHome(page);
    assert.equal(logins(), 0);
    const signedIn = standIn.requests.filter((r) => r.bearer === 'present' && r.status === 200);
    assert.ok(signedIn.length > 0, JSON.stringify(standIn.requests));

    await chooseTrayItem(display.name, 1);
    assert.equal(await program.exited, 0);
  });
});
