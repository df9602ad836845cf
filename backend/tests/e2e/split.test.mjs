// The split-tunnel screen through the real program: the test build of the
// page, the account-service stand-in with its catalog of popular apps, the
// stand-in SDK beside the program. Adds a catalog app, a running process of
// this test from `list_processes`, an executable and a folder through the
// shell's file dialog (answered by its test hook) and an excluded
// destination; then connects, and the tunnel the SDK is asked to create
// carries exactly that record. Screenshots of the screen and of both dialogs
// in English and in Persian go to artefacts/.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { attribute, clickOn, reachStandIn, reloadIn, screenshot as screenshotInto, signIn, typeInto } from './page-dom.mjs';
import { binDir, readJournal, startDisplay, startProgram, until } from './program.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');
const screenshot = (page, name) => screenshotInto(page, artefacts, name);

// The side navigation's entries, in their order.
const view = (position) => `nav > button:nth-of-type(${position})`;
const connectionView = view(1);
const splitView = view(3);

const entries = (page) =>
  page.evaluate(() => [...document.querySelectorAll('[data-testid=split-app]')].map((row) => row.textContent));
const isOpen = (page, testId) => page.evaluate((id) => document.querySelector(`[data-testid=${id}]`) !== null, testId);

describe('the split screen through the program', () => {
  let display;
  let standIn;
  let program;
  let fixtures;
  let probe;
  let journalFile;
  const files = {};

  const journal = () => readJournal(journalFile);

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    // What a person would pick in the dialogs, and a running program of our own to find in the list.
    fixtures = mkdtempSync(join(tmpdir(), 'halvicor-e2e-split-'));
    files.executable = join(fixtures, 'Games', 'Stonefield', 'stonefield-editor.exe');
    files.folder = join(fixtures, 'Portable Apps');
    files.probe = join(fixtures, 'split-probe-app');
    mkdirSync(join(fixtures, 'Games', 'Stonefield'), { recursive: true });
    mkdirSync(files.folder);
    writeFileSync(files.executable, 'MZ');
    copyFileSync('/bin/sleep', files.probe);
    probe = spawn(files.probe, ['600'], { stdio: 'ignore' });
    const answers = join(fixtures, 'dialog-answers.json');
    writeFileSync(answers, JSON.stringify({ file: files.executable, folder: files.folder }));

    standIn = await startStandIn();
    display = await startDisplay();
    program = await startProgram(display.name, {
      env: (tempDir) => {
        journalFile = join(tempDir, 'sdk-journal.jsonl');
        const stateFile = join(tempDir, 'sdk-state.txt');
        // A handshake from the start: the connection comes up at once.
        writeFileSync(stateFile, '1,4096,8192,0.0,30\n');
        return {
          HALVICOR_TEST_CA_FILE: standIn.caFile,
          HALVICOR_TEST_DIALOG_ANSWERS: answers,
          WIRESOCK_SDK_DLL: join(binDir, 'wgbooster.dll'),
          HALVICOR_SDK_JOURNAL: journalFile,
          HALVICOR_SDK_STATE_FILE: stateFile,
          HALVICOR_INTERNET_SETTINGS: join(tempDir, 'internet-settings.json'),
          // The catalog's icons come from the stand-in, whose certificate authority is made per test.
          QTWEBENGINE_CHROMIUM_FLAGS: '--ignore-certificate-errors',
        };
      },
    });
    await reloadIn(program.page, standIn.baseUrls, 'en');
    await signIn(program.page, demoAccount);
    await until(() => attribute(program.page, '[data-testid=status-pill]', 'data-status'), 'the signed-in layout shows');
  });

  after(async () => {
    await program?.stop();
    display?.stop();
    await standIn?.stop();
    probe?.kill();
    if (fixtures) rmSync(fixtures, { recursive: true, force: true });
  });

  test('adds a catalog app, a running process, an executable, a folder and a destination', async () => {
    const { page } = program;
    await clickOn(page, splitView, 'the split view');
    await clickOn(page, '[data-mode=allow]', 'the mode "Only these apps"');

    await clickOn(page, '[data-testid=split-add-preset]', 'Popular apps');
    const skyforge = '[data-app="11"]';
    await until(
      () => page.evaluate((s) => document.querySelector(`${s} img`)?.naturalWidth > 0, skyforge),
      "the catalog's https icon has loaded",
    );
    await clickOn(page, skyforge, 'Skyforge Arena');
    await until(() => page.evaluate((s) => document.querySelector(s).disabled, skyforge), 'Skyforge Arena is added');
    await screenshot(page, 'split-catalog-en');
    await page.keyboard.press('Escape');
    await until(async () => !(await isOpen(page, 'app-catalog-dialog')), 'the catalog closes');

    await clickOn(page, '[data-testid=split-add-running]', 'From running apps');
    await until(
      () => page.evaluate(() => document.querySelectorAll('[data-testid=running-app]').length > 1),
      'the running processes show',
    );
    await typeInto(page, '[data-testid=running-apps-dialog] input', 'split-probe');
    const row = await until(
      () =>
        page.evaluate(() => {
          const rows = [...document.querySelectorAll('[data-testid=running-app]')];
          if (rows.length !== 1) return null;
          const icon = rows[0].querySelector('img')?.getAttribute('src') ?? null;
          return { text: rows[0].textContent, icon, generic: rows[0].querySelector('[data-testid=generic-app-icon]') !== null };
        }),
      'the search keeps our process alone',
    );
    assert.equal(row.text, `split-probe-app${files.probe}`);
    // The row shows the icon that list_processes gave, or the generic one where it gave none.
    assert.ok(row.icon === null ? row.generic : row.icon.startsWith('data:image/png;base64,'), JSON.stringify(row));
    await screenshot(page, 'split-running-en');
    await clickOn(page, '[data-testid=running-app]', 'our process');
    await until(async () => !(await isOpen(page, 'running-apps-dialog')), 'the running apps dialog closes');

    await clickOn(page, '[data-testid=split-add-executable]', 'Pick an executable');
    await until(async () => (await entries(page)).includes(files.executable), 'the executable is listed');
    await clickOn(page, '[data-testid=split-add-folder]', 'Pick a folder');
    await until(async () => (await entries(page)).includes(files.folder), 'the folder is listed');
    assert.deepEqual(await entries(page), ['SkyforgeArena.exe', 'skyforge-launcher.exe', files.probe, files.executable, files.folder]);
    assert.match(program.log(), /dialog: scripted file .* answered .*stonefield-editor\.exe/);
    assert.match(program.log(), /dialog: scripted folder .* answered .*Portable Apps/);

    await typeInto(page, '[data-testid=split-destination-field]', '10.20.0.0/16');
    await page.keyboard.press('Enter');
    await until(() => page.evaluate(() => document.querySelector('[data-testid=split-destination]')?.textContent), 'the destination shows');
    await screenshot(page, 'split-en');
  });

  test('shows the screen and both dialogs in Persian', async () => {
    const { page } = program;
    await reloadIn(page, standIn.baseUrls, 'fa');
    await clickOn(page, splitView, 'the split view');
    await until(async () => (await entries(page)).length === 5, 'the kept list shows');
    await screenshot(page, 'split-fa');
    await clickOn(page, '[data-testid=split-add-preset]', 'Popular apps');
    await until(
      () => page.evaluate(() => document.querySelector('[data-app="11"] img')?.naturalWidth > 0),
      "the catalog's icons have loaded",
    );
    await screenshot(page, 'split-catalog-fa');
    await page.keyboard.press('Escape');
    await until(async () => !(await isOpen(page, 'app-catalog-dialog')), 'the catalog closes');
    await clickOn(page, '[data-testid=split-add-running]', 'From running apps');
    await until(() => page.evaluate(() => document.querySelectorAll('[data-testid=running-app]').length > 1), 'the processes show');
    await screenshot(page, 'split-running-fa');
    await page.keyboard.press('Escape');
    await until(async () => !(await isOpen(page, 'running-apps-dialog')), 'the running apps dialog closes');
  });

  test('connects with the edited record, and the screen is locked while connected', async () => {
    const { page } = program;
    await clickOn(page, connectionView, 'the connection view');
    await clickOn(page, '[data-testid=connect-button]', 'the connect button');
    await until(async () => (await attribute(page, '[data-testid=status-pill]', 'data-status')) === 'connected', 'connected');

    const created = journal().filter((entry) => /create_tunnel_ex$/.test(entry.call ?? ''));
    assert.equal(created.length, 1);
    assert.equal(
      created[0].extra.allowed_apps,
      ['SkyforgeArena.exe', 'skyforge-launcher.exe', files.probe, files.executable, files.folder].join(','),
    );
    assert.equal(created[0].extra.disallowed_apps, null);
    assert.ok(created[0].extra.ignored_ips.split(',').includes('10.20.0.0/16'), created[0].extra.ignored_ips);

    await clickOn(page, splitView, 'the split view');
    await until(() => page.evaluate(() => document.querySelector('[data-testid=split-locked]') !== null), 'the lock shows');
    const enabled = await page.evaluate(() =>
      [...document.querySelectorAll('[data-testid=split-screen] button, [data-testid=split-screen] input')]
        .filter((control) => !control.disabled)
        .map((control) => control.outerHTML.slice(0, 80)),
    );
    assert.deepEqual(enabled, []);
  });
});
