// Signing out of a connected account and into another through the real
// program: the test build of the page, the account-service stand-in, the
// stand-in SDK beside the program. The first account's tunnel must go down
// before its session is cleared, and nothing of it may reach the second
// account: not its connection, not its route, not its ids in a request.
// Screenshots of the sign-in screen after the sign-out and of the second
// account's home screen in both languages go to artefacts/.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { attribute, clickOn, reachStandIn, reloadIn, screenshot as screenshotInto, signIn, text } from './page-dom.mjs';
import { binDir, journalCalls, startDisplay, startProgram, until } from './program.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');
const screenshot = (page, name) => screenshotInto(page, artefacts, name);

const second = { mobile: '09127777777', password: 'second-password' };

const statusIs = (page, status) => async () =>
  (await attribute(page, '[data-testid=status-pill]', 'data-status')) === status;

/** The navigation's sign-out button, found by its text since it has no mark of its own. */
async function signOut(page) {
  await until(
    () =>
      page.evaluate(() => {
        const button = [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Sign out');
        button?.setAttribute('data-e2e', 'sign-out');
        return button !== undefined;
      }),
    'the sign-out button is there',
  );
  await clickOn(page, '[data-e2e=sign-out]', 'the sign-out button');
}

describe('signing out of a connected account and into another', () => {
  let display;
  let standIn;
  let program;
  let journalFile;
  let firstIds;

  const sdkCalls = () => journalCalls(journalFile);

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    standIn = await startStandIn();
    standIn.accounts.add(second.mobile, second.password);
    // Every id of the first account that a request path could carry.
    const services = standIn.customerOf(demoAccount.mobile).services;
    firstIds = new Set(
      services.flatMap((service) => [
        service.id,
        ...service.connections.flatMap((connection) => [connection.id, ...(connection.tunnels ?? []).map((t) => t.id)]),
      ]).map(String),
    );
    display = await startDisplay();
    program = await startProgram(display.name, {
      env: (tempDir) => {
        const stateFile = join(tempDir, 'sdk-state.txt');
        journalFile = join(tempDir, 'sdk-journal.jsonl');
        // A handshake at once, and traffic that has been counted.
        writeFileSync(stateFile, '1,65536,262144,0.0,42\n');
        return {
          HALVICOR_TEST_CA_FILE: standIn.caFile,
          WIRESOCK_SDK_DLL: join(binDir, 'wgbooster.dll'),
          HALVICOR_SDK_JOURNAL: journalFile,
          HALVICOR_SDK_STATE_FILE: stateFile,
          HALVICOR_INTERNET_SETTINGS: join(tempDir, 'internet-settings.json'),
        };
      },
    });
    await reloadIn(program.page, standIn.baseUrls, 'en');
  });

  after(async () => {
    await program?.stop();
    display?.stop();
    await standIn?.stop();
  });

  test('the first account connects its WireGuard route', async () => {
    const { page } = program;
    await signIn(page, demoAccount);
    await until(() => text(page, '[data-testid=plan-summary]'), 'the chosen service shows');
    await clickOn(page, '[data-testid=connect-button]');
    await until(statusIs(page, 'connected'), 'connected', 30000);
    assert.match(program.log(), /connect: tunnel up/);
    assert.ok(firstIds.size > 0);
  });

  test('signing out takes the tunnel down before the session is cleared', async () => {
    const { page } = program;
    await signOut(page);
    await until(() => text(page, 'form'), 'the sign-in screen shows');
    const log = program.log();
    const down = log.indexOf('disconnect: tunnel down');
    const cleared = log.indexOf('signed out (requested by the user)');
    assert.ok(down >= 0, 'the tunnel was taken down');
    assert.ok(cleared > down, 'the session was cleared after the tunnel went down');
    assert.ok(log.indexOf('/auth/logout') < down, 'the service was told first, while the tunnel still carried it');
    const calls = sdkCalls();
    for (const step of ['stop_tunnel', 'drop_tunnel', 'release_handle']) {
      assert.ok(calls.some((call) => call.endsWith(step)), `${step} in ${calls.join(' ')}`);
    }
    // No reference to the first account's last request on the sign-in screen.
    assert.equal(await text(page, '[data-testid=login-diagnostic]'), null);
    await screenshot(page, 'signed-out-en');
  });

  test('the second account finds nothing of the first', async () => {
    const { page } = program;
    const mark = standIn.requests.length;
    await signIn(page, second);
    await until(() => text(page, 'nav'), 'the signed-in layout shows');
    await until(() => standIn.requests.slice(mark).some((r) => r.path === '/services' && r.status !== null), 'the services were asked');
    assert.equal(await attribute(page, '[data-testid=status-pill]', 'data-status'), 'idle');
    assert.equal(await text(page, '[data-testid=connection-stats]'), null);
    await screenshot(page, 'second-account-home-en');

    await reloadIn(page, standIn.baseUrls, 'fa');
    await until(() => text(page, 'nav'), 'the signed-in layout shows in Persian');
    assert.equal(await attribute(page, '[data-testid=status-pill]', 'data-status'), 'idle');
    await screenshot(page, 'second-account-home-fa');

    const secondUser = standIn.requests.slice(mark).find((r) => r.path === '/auth/login')?.status;
    assert.equal(secondUser, 200);
    const named = standIn.requests
      .slice(mark)
      .filter((r) => r.path.split('/').some((segment) => firstIds.has(segment)))
      .map((r) => `${r.method} ${r.path} \u2192 ${r.status}`);
    assert.deepEqual(named, []);
    // Nothing came up again for the second account.
    assert.equal(program.log().match(/connect: tunnel up/g).length, 1);
  });
});
