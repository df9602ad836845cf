// @vitest-environment node
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { demoAccount, startStandIn, type StandIn } from '../../stand-in/index.mjs';
import { clientOf } from './client';

const running: StandIn[] = [];
const folders: string[] = [];

async function start(options: Parameters<typeof startStandIn>[0] = {}) {
  const standIn = await startStandIn({ transferCooldownS: 0, ...options });
  running.push(standIn);
  return { standIn, ...clientOf(standIn) };
}

function dataFolder() {
  const folder = join(mkdtempSync(join(tmpdir(), 'stand-in-data-')), 'data');
  folders.push(folder);
  return folder;
}

afterEach(async () => {
  await Promise.all(running.splice(0).map((standIn) => standIn.stop()));
  for (const folder of folders.splice(0)) rmSync(join(folder, '..'), { recursive: true, force: true });
  vi.restoreAllMocks();
});

function ticketForm() {
  const form = new FormData();
  form.append('title', 'No handshake');
  form.append('category_id', '1');
  form.append('priority', 'high');
  form.append('message', 'The tunnel never completes its handshake.');
  form.append('image', new Blob([new Uint8Array([7, 8, 9])], { type: 'image/png' }), 'trace.png');
  return form;
}

describe('the stand-in with a data folder', () => {
  it('keeps sessions, tickets, transfers and its certificate authority across a restart', async () => {
    const dataDir = dataFolder();
    const first = await start({ dataDir });
    const tokens = await first.signIn();
    const token = tokens.access_token;
    const ticket = await first.call('POST', '/tickets', { form: ticketForm(), token });
    expect(ticket.status).toBe(200);
    const moved = await first.call('POST', '/services/101/transfer', { body: { target_server_id: 501, request_key: 'k-1' }, token });
    expect(moved.status).toBe(200);
    const ca = readFileSync(first.standIn.caFile);
    await first.standIn.stop();

    const second = await start({ dataDir });
    expect(second.standIn.caFile).toBe(first.standIn.caFile);
    expect(readFileSync(second.standIn.caFile)).toEqual(ca);
    expect((await second.call('GET', '/profile', { token })).json.data.mobile).toBe(demoAccount.mobile);
    const rotated = await second.call('POST', '/auth/refresh', { body: { refresh_token: tokens.refresh_token } });
    expect(rotated.status).toBe(200);
    expect(rotated.json.data.refresh_token).not.toBe(tokens.refresh_token);
    expect((await second.call('GET', '/profile', { token: rotated.json.data.access_token })).status).toBe(200);

    const kept = await second.call('GET', `/tickets/${ticket.json.data.id}`, { token });
    expect(kept.json.data).toMatchObject({ title: 'No handshake', priority: 'high' });
    const file = await second.call('GET', new URL(kept.json.data.attachment_url).pathname.replace(/^\/api\/v2\/app/, ''), {
      token,
      headers: { Accept: '*/*' },
    });
    expect([file.headers['content-type'], file.json]).toEqual(['image/png', '\x07\x08\x09']);

    const services = (await second.call('GET', '/services?status=all', { token })).json.data.services;
    expect(services[0].location).toMatchObject({ id: 501, country_code: 'NL' });
    // The request key is remembered too: the same key moves nothing a second time.
    const again = await second.call('POST', '/services/101/transfer', { body: { target_server_id: 501, request_key: 'k-1' }, token });
    expect(again.json.data).toEqual(moved.json.data);
    expect((await second.call('GET', '/services/101/transfer/targets', { token })).json.data.monthly_change_count).toBe(1);
    await second.standIn.stop();

    const fresh = await start();
    expect((await fresh.call('GET', '/profile', { token })).json.error.code).toBe('AUTH_TOKEN_INVALID');
    const freshToken = (await fresh.signIn()).access_token;
    const tickets = (await fresh.call('GET', '/tickets', { token: freshToken })).json.data.tickets;
    expect(tickets.map((t: { id: number }) => t.id)).toEqual([401, 400]);
    const freshServices = (await fresh.call('GET', '/services?status=all', { token: freshToken })).json.data.services;
    expect(freshServices[0].location.id).toBe(1);
  }, 30_000);

  it('keeps digests of tokens and a salted hash of each password, never the secrets, in files only its owner reads', async () => {
    const dataDir = dataFolder();
    const { call, signIn, signInFields, standIn } = await start({ dataDir });
    const tokens = await signIn();
    const challenge = await call('POST', '/auth/register/start', { body: { mobile: '09125550000' } });
    const registered = await call('POST', '/auth/register/verify', {
      body: { register_challenge: challenge.json.data.register_challenge, code: '123456', password: 'other-secret-1', ...signInFields },
    });
    expect(registered.status).toBe(200);
    await standIn.stop();

    const text = readFileSync(join(dataDir, 'state.json'), 'utf8');
    for (const secret of [tokens.access_token, tokens.refresh_token, registered.json.data.access_token, demoAccount.password, 'other-secret-1']) {
      expect(text).not.toContain(secret);
    }
    expect(text).toContain(createHash('sha256').update(tokens.access_token).digest('hex'));
    const users = JSON.parse(text).accounts.users;
    const hashes = users.map((u: { passwordHash: string }) => u.passwordHash);
    expect(hashes).toEqual([expect.stringMatching(/^scrypt\$/), expect.stringMatching(/^scrypt\$/)]);
    // Salted: two hashes never share their salt.
    expect(hashes[0].split('$')[4]).not.toBe(hashes[1].split('$')[4]);

    expect(statSync(dataDir).mode & 0o777).toBe(0o700);
    expect(statSync(join(dataDir, 'state.json')).mode & 0o777).toBe(0o600);
    expect(statSync(join(dataDir, 'tls', 'ca.key')).mode & 0o077).toBe(0);

    // The demo password still signs in after the restart, and a wrong one does not.
    const again = await start({ dataDir });
    await again.signIn();
    const wrong = await again.call('POST', '/auth/login', {
      body: { mobile: demoAccount.mobile, password: 'demo-passwort', ...again.signInFields },
    });
    expect(wrong.json.error.code).toBe('AUTH_INVALID_CREDENTIALS');
  }, 30_000);

  it.each([
    ['text that is not JSON', '{"version": 1, "accounts": '],
    ['a document of a newer stand-in', JSON.stringify({ version: 99, accounts: {}, customers: {} })],
    ['a document that is no object', '[]'],
  ])('starts fresh from %s, says so on stderr and sets the file aside', async (_, content) => {
    const dataDir = dataFolder();
    await (await start({ dataDir })).standIn.stop();
    writeFileSync(join(dataDir, 'state.json'), content);
    const stderr = vi.spyOn(console, 'error').mockImplementation(() => {});

    const { signIn, call } = await start({ dataDir });
    const token = (await signIn()).access_token;
    expect((await call('GET', '/tickets', { token })).json.data.tickets).toHaveLength(2);
    expect(stderr).toHaveBeenCalledWith(expect.stringMatching(/state\.json cannot be used .*kept as .*starting fresh/));
    const aside = readdirSync(dataDir).find((name) => name.startsWith('state.json.unusable-'));
    expect(readFileSync(join(dataDir, aside!), 'utf8')).toBe(content);
  }, 30_000);

  it('reads a document of an older shape, giving what it lacks the values of a fresh start', async () => {
    const dataDir = dataFolder();
    const first = await start({ dataDir });
    const token = (await first.signIn()).access_token;
    await first.call('GET', '/services', { token });
    await first.standIn.stop();
    // Before versions, transfers and test reports were kept: only accounts and services.
    const saved = JSON.parse(readFileSync(join(dataDir, 'state.json'), 'utf8'));
    const services = saved.customers[1].services;
    services[0].title = 'Premium, kept';
    writeFileSync(join(dataDir, 'state.json'), JSON.stringify({ accounts: saved.accounts, customers: { 1: { services } } }));

    const second = await start({ dataDir });
    const listed = (await second.call('GET', '/services', { token })).json.data.services;
    expect(listed[0].title).toBe('Premium, kept');
    const targets = (await second.call('GET', '/services/101/transfer/targets', { token })).json.data;
    expect(targets).toMatchObject({ available: true, monthly_change_count: 0, cooldown_until: null });
    expect((await second.call('GET', '/tickets', { token })).json.data.tickets.map((t: { id: number }) => t.id)).toEqual([401, 400]);
    expect((await second.call('POST', '/services/101/transfer', { body: { target_server_id: 601, request_key: 'k' }, token })).status).toBe(200);
  }, 30_000);
});
