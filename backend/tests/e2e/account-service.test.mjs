// The HTTP and store facilities of the back end (through halvicor-invoke)
// against the account-service stand-in.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { startInvoke } from './invoke.mjs';

const deviceId = randomUUID();
const programHeaders = [
  ['Accept', 'application/json'],
  ['X-App-Platform', 'windows'],
  ['X-App-Version', '1.2.6'],
  ['X-Device-Id', deviceId],
];
const decode = (reply) => JSON.parse(Buffer.from(reply.body, 'base64').toString('utf8'));
const header = (reply, name) => reply.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];

describe('HTTP and store facilities against the account-service stand-in', () => {
  let standIn;
  let invoke;
  let dataHome;
  let rid = 0;
  const fetch = (args) => invoke.facility('http|fetch', { rid: ++rid, headers: programHeaders, ...args });

  before(async () => {
    standIn = await startStandIn();
    dataHome = mkdtempSync(join(tmpdir(), 'halvicor-invoke-'));
    invoke = startInvoke({ HALVICOR_TEST_CA_FILE: standIn.caFile, XDG_DATA_HOME: dataHome, TMPDIR: dataHome });
  });

  after(async () => {
    await invoke?.stop();
    await standIn?.stop();
  });

  async function signIn() {
    const answer = await fetch({
      method: 'POST',
      url: `${standIn.baseUrls[0]}/auth/login`,
      headers: [...programHeaders, ['Content-Type', 'application/json']],
      body: {
        text: JSON.stringify({
          mobile: demoAccount.mobile,
          password: demoAccount.password,
          device_id: deviceId,
          platform: 'windows',
          app_version: '1.2.6',
        }),
      },
    });
    assert.equal(answer.reply?.status, 200, JSON.stringify(answer));
    return decode(answer.reply).data;
  }

  test('a JSON sign-in and a bearer request reach the stand-in with the headers the page set', async () => {
    const tokens = await signIn();
    const profile = await fetch({
      url: `${standIn.baseUrls[1]}/profile`,
      headers: [...programHeaders, ['Authorization', `Bearer ${tokens.access_token}`]],
    });
    assert.equal(profile.reply.status, 200);
    assert.equal(decode(profile.reply).data.mobile, demoAccount.mobile);
    assert.equal(header(profile.reply, 'X-Request-Id'), decode(profile.reply).meta.request_id);
    assert.deepEqual(standIn.requests.at(-1).headers, {
      accept: 'application/json',
      platform: 'windows',
      version: '1.2.6',
      deviceId,
      contentType: null,
    });
    assert.equal(standIn.requests.at(-1).base, 1);
  });

  test('an error answer comes back as an answer, with its status and envelope', async () => {
    const answer = await fetch({ url: `${standIn.baseUrls[0]}/profile` });
    assert.equal(answer.reply.status, 401);
    assert.equal(decode(answer.reply).error.code, 'AUTH_TOKEN_MISSING');
  });

  test('a multipart reply carries its text and its file; the attachment comes back as bytes', async () => {
    const { access_token: token } = await signIn();
    const bearer = ['Authorization', `Bearer ${token}`];
    const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 255]);
    const answer = await fetch({
      method: 'POST',
      url: `${standIn.baseUrls[0]}/tickets/401/comments`,
      headers: [...programHeaders, bearer],
      body: {
        multipart: [
          { name: 'comment', text: 'The screenshot' },
          { name: 'image', filename: 'speed.png', contentType: 'image/png', base64: bytes.toString('base64') },
        ],
      },
    });
    assert.equal(answer.reply.status, 200, JSON.stringify(answer));
    const comment = decode(answer.reply).data.comments.at(-1);
    assert.equal(comment.comment, 'The screenshot');
    const file = await fetch({ url: comment.attachment_url, headers: [...programHeaders.slice(1), ['Accept', '*/*'], bearer] });
    assert.equal(file.reply.status, 200);
    assert.equal(header(file.reply, 'Content-Type'), 'image/png');
    assert.deepEqual(Buffer.from(file.reply.body, 'base64'), bytes);
  });

  test('transport failures reject with text: a closed port, a dropped connection, plain http', async () => {
    await standIn.closeBase(2);
    const closed = await fetch({ url: `${standIn.baseUrls[2]}/init` });
    assert.match(closed.error, /^request to https:\/\/127\.0\.0\.1:\d+\/api\/v2\/app\/init failed: /);
    await standIn.openBase(2);

    standIn.fault({ kind: 'drop', path: '/init' });
    const dropped = await fetch({ url: `${standIn.baseUrls[0]}/init` });
    assert.match(dropped.error, /failed/);

    const plain = await fetch({ url: standIn.baseUrls[0].replace('https:', 'http:') + '/init' });
    assert.match(plain.error, /outside the allowed scope/);
  });

  test('a hanging request ends at once when cancelled', async () => {
    standIn.fault({ kind: 'hang', path: '/init' });
    const id = ++rid;
    const pending = invoke.facility('http|fetch', { rid: id, url: `${standIn.baseUrls[0]}/init`, headers: programHeaders });
    while (!standIn.requests.some((r) => r.path === '/init' && r.status === null)) {
      await new Promise((done) => setTimeout(done, 50));
    }
    const started = Date.now();
    assert.deepEqual(await invoke.facility('http|fetch_cancel', { rid: id }), { reply: true });
    assert.deepEqual(await pending, { error: 'request cancelled' });
    // Not left to the transfer's own limit of a minute without progress: a
    // busy machine is slower than at once, never that slow.
    assert.ok(Date.now() - started < 30_000);
  });

  test('the session file holds protected tokens as indented JSON that a new run reads back', async () => {
    const tokens = await signIn();
    const seal = async (text) => (await invoke.facility('store|protect', { text })).reply;
    const record = {
      accessToken: await seal(tokens.access_token),
      refreshToken: await seal(tokens.refresh_token),
      expiresAt: Date.now() + 3_600_000,
      user: tokens.user,
    };
    assert.match(record.accessToken, /^protected:v1:/);
    assert.deepEqual(await invoke.facility('store|load', { path: 'session.json' }), { reply: null });
    assert.deepEqual(await invoke.facility('store|set', { path: 'session.json', key: 'session', value: record }), { reply: null });

    const file = join(dataHome, 'net.ostravel.desktop', 'session.json');
    const text = readFileSync(file, 'utf8');
    assert.ok(!text.includes(tokens.access_token) && !text.includes(tokens.refresh_token), 'no token in clear');
    assert.match(text, /^\{\n {2}"session": \{\n/);
    assert.equal(statSync(join(dataHome, 'net.ostravel.desktop', '.data-protection-key')).mode & 0o777, 0o600);

    // A new run: the file is read again and the tokens open with the same user key.
    const again = startInvoke({ HALVICOR_TEST_CA_FILE: standIn.caFile, XDG_DATA_HOME: dataHome, TMPDIR: dataHome });
    try {
      const stored = (await again.facility('store|get', { path: 'session.json', key: 'session' })).reply;
      assert.equal(stored.exists, true);
      assert.equal((await again.facility('store|unprotect', { text: stored.value.refreshToken })).reply, tokens.refresh_token);
    } finally {
      await again.stop();
    }
  });

  test('without the test authority the stand-in is not trusted', async () => {
    const untrusting = startInvoke({ HALVICOR_TEST_CA_FILE: '', XDG_DATA_HOME: dataHome, TMPDIR: dataHome });
    try {
      const answer = await untrusting.facility('http|fetch', { rid: 1, url: `${standIn.baseUrls[0]}/init`, headers: programHeaders });
      assert.match(answer.error, /failed: .*(certificate|SSL)/i);
    } finally {
      await untrusting.stop();
    }
  });
});
