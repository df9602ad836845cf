// Signs in through the real program: the page's account-service client, over
// the bridge, through the back end's HTTP facility, to the stand-in. The test
// drives the client through the test build's hook (window.__halvicorTest);
// once signed in, the page's own screens send requests of their own beside it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { reachStandIn, reloadIn } from './page-dom.mjs';
import { startDisplay, startProgram, until } from './program.mjs';

describe('signing in through the program', () => {
  let display;
  let standIn;
  let program;
  const sessionFile = () => JSON.parse(readFileSync(join(program.dataHome, 'net.ostravel.desktop', 'session.json'), 'utf8'));

  before(async () => {
    // The first base address is down: the client has to move on to the second.
    standIn = await startStandIn({ closed: [0] });
    display = await startDisplay();
    program = await startProgram(display.name, { env: { HALVICOR_TEST_CA_FILE: standIn.caFile } });
    await reachStandIn(program.page, standIn.baseUrls);
  });

  after(async () => {
    await program?.stop();
    display?.stop();
    await standIn?.stop();
  });

  // What the program found in the session store as it served the document,
  // and the screen the document itself showed first.
  const firstScreen = () =>
    program.page.evaluate(() => ({
      stored: document.querySelector('meta[name="halvicor-stored-session"]')?.content,
      fromDocument: document.getElementById('root').hasAttribute('data-first-screen-placed'),
    }));

  test('a first start finds no session stored: the document itself shows the sign-in form', async () => {
    assert.deepEqual(await firstScreen(), { stored: 'absent', fromDocument: true });
    await until(() => program.page.evaluate(() => document.querySelector('form input[type="tel"]') !== null), 'the sign-in form');
  });

  test('signs in past an unreachable address, keeps the session protected, and reads the profile', async () => {
    const result = await program.page.evaluate(async (account) => {
      const { api } = window.__halvicorTest;
      const answer = await api.login(account);
      await api.storeSession(api.sessionFromTokenAnswer(answer));
      return { profile: await api.getProfile(), apiBase: localStorage.getItem('apiBase') };
    }, { mobile: demoAccount.mobile, password: demoAccount.password });

    assert.equal(result.profile.mobile, demoAccount.mobile);
    assert.equal(result.apiBase, standIn.baseUrls[1]);

    const stored = sessionFile();
    assert.match(stored.session.accessToken, /^protected:v1:/);
    assert.match(stored.session.refreshToken, /^protected:v1:/);
    assert.equal(stored.session.user.mobile, demoAccount.mobile);

    const login = standIn.requests.find((r) => r.path === '/auth/login');
    assert.deepEqual([login.base, login.method, login.bearer, login.status], [1, 'POST', 'absent', 200]);
    const profile = standIn.requests.find((r) => r.path === '/profile');
    assert.deepEqual([profile.base, profile.bearer, profile.status], [1, 'present', 200]);
    // Once past the unreachable address, everything goes to the second one.
    const afterLogin = standIn.requests.slice(standIn.requests.indexOf(login));
    assert.deepEqual([...new Set(afterLogin.map((r) => r.base))], [1]);
    assert.deepEqual(login.headers, {
      accept: 'application/json',
      platform: 'windows',
      version: '1.2.6',
      deviceId: stored.deviceId,
      contentType: 'application/json',
    });
    assert.equal(profile.auth.generation, 1);
  });

  test('an expired token is refreshed once and the request repeated with the rotated token', async () => {
    const before = sessionFile().session;
    standIn.accounts.expireAccessTokens();
    const seen = standIn.requests.length;
    const profile = await program.page.evaluate(() => window.__halvicorTest.api.getProfile());
    assert.equal(profile.mobile, demoAccount.mobile);
    // The page may ask for more meanwhile: one refresh serves every request that met the expired token.
    const since = standIn.requests
      .slice(seen)
      .filter((r) => r.status !== null && (r.bearer === 'present' || r.path === '/auth/refresh'));
    const refreshAt = since.findIndex((r) => r.path === '/auth/refresh');
    assert.equal(since.filter((r) => r.path === '/auth/refresh').length, 1);
    assert.equal(since[refreshAt].status, 200);
    assert.ok(since.slice(0, refreshAt).some((r) => r.path === '/profile' && r.status === 401));
    assert.ok(since.slice(0, refreshAt).every((r) => r.status === 401));
    // A request sent with the expired token before the refresh may arrive after it, and is refused.
    const later = since.slice(refreshAt + 1);
    assert.ok(
      later.every((r) => (r.carried === 2 ? r.status === 200 && r.auth?.generation === 2 : r.carried === 1 && r.status === 401)),
      JSON.stringify(later.map(({ path, status, carried }) => ({ path, status, carried }))),
    );
    assert.ok(later.some((r) => r.path === '/profile' && r.carried === 2), 'the request is repeated with the rotated token');
    const after = sessionFile().session;
    assert.notEqual(after.refreshToken, before.refreshToken);
    assert.match(after.refreshToken, /^protected:v1:/);
  });

  test('the log shows the traffic with tokens as lengths only', () => {
    const log = program.log();
    assert.match(log, /\] ui: session stored: access=43ch refresh=43ch expiresIn=3600s\n/);
    assert.match(log, /\] ui: \u2192 \/profile \(bearer 43ch\)\n/);
    assert.match(log, /\] ui: \/profile returned 401; attempting a refresh\n/);
    const issued = [...standIn.accounts.accessTokens.keys(), ...standIn.accounts.refreshTokens.keys()];
    assert.equal(issued.length, 4);
    for (const token of issued) assert.ok(!log.includes(token), 'no token in the log');
  });

  test('once a session is stored, the document served next says so and the page signs in from it', async () => {
    await reloadIn(program.page, standIn.baseUrls, 'en');
    assert.deepEqual(await firstScreen(), { stored: 'present', fromDocument: true });
    await until(() => program.page.evaluate(() => document.querySelector('nav') !== null), 'the signed-in screens');
  });
});
