// @vitest-environment node
import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { demoAccount, demoCode, startStandIn, type StandIn } from '../../stand-in/index.mjs';
import { clientOf } from './client';

let standIn: StandIn;
let client: ReturnType<typeof clientOf>;
const deviceId = randomUUID();

beforeAll(async () => {
  standIn = await startStandIn();
  client = clientOf(standIn, deviceId);
}, 30_000);
afterAll(() => standIn?.stop());

const call: ReturnType<typeof clientOf>['call'] = (...args) => client.call(...args);
const signIn = () => client.signIn();
describe('the stand-in account service', () => {
  it('answers in the envelope with a request id in the meta and the header', async () => {
    const answer = await call('GET', '/init');
    expect(answer.json).toMatchObject({ success: true, data: { maintenance: false }, meta: { request_id: expect.any(String) } });
    expect(answer.headers['x-request-id']).toBe(answer.json.meta.request_id);
  });

  it.each<[string, Record<string, string>, string]>([
    ['no platform', { 'X-App-Platform': '' }, 'X-App-Platform'],
    ['another platform', { 'X-App-Platform': 'linux' }, 'X-App-Platform'],
    ['no version', { 'X-App-Version': '' }, 'X-App-Version'],
    ['a device id that is no UUID', { 'X-Device-Id': 'pc-1' }, 'X-Device-Id'],
    ['a bearer token where none belongs', { Authorization: 'Bearer x' }, 'Authorization'],
  ])('refuses a request with %s', async (_, headers, header) => {
    const answer = await call('GET', '/init', { headers });
    expect(answer.status).toBe(422);
    expect(answer.json.error).toMatchObject({ code: 'VALIDATION_FAILED', details: { header } });
  });

  it('signs the demo customer in with a password and with a one-time code', async () => {
    const tokens = await signIn();
    expect(tokens.expires_in).toBe(3600);
    const challenge = await call('POST', '/auth/login', { body: { mobile: demoAccount.mobile, ...client.signInFields } });
    expect(challenge.json.data).toMatchObject({ otp_required: true, password_set: true, otp_length: 6 });
    const wrong = await call('POST', '/auth/otp/verify', {
      body: { login_challenge: challenge.json.data.login_challenge, code: '000000', ...client.signInFields },
    });
    expect(wrong.json.error.code).toBe('AUTH_OTP_INVALID');
    const verified = await call('POST', '/auth/otp/verify', {
      body: { login_challenge: challenge.json.data.login_challenge, code: demoCode, ...client.signInFields },
    });
    expect(verified.json.data.access_token).toEqual(expect.any(String));
  });

  it('checks the sign-in fields against the headers', async () => {
    const answer = await call('POST', '/auth/login', {
      body: { mobile: demoAccount.mobile, password: 'x', ...client.signInFields, device_id: randomUUID() },
    });
    expect(answer.json.error).toMatchObject({ code: 'VALIDATION_FAILED', details: { field: 'device_id' } });
  });

  it('requires the bearer token exactly where the endpoint needs it', async () => {
    const { access_token } = await signIn();
    expect((await call('GET', '/profile')).json.error.code).toBe('AUTH_TOKEN_MISSING');
    expect((await call('GET', '/profile', { token: 'forged' })).json.error.code).toBe('AUTH_TOKEN_INVALID');
    expect((await call('GET', '/profile', { token: access_token })).json.data).toMatchObject({
      mobile: demoAccount.mobile,
      password_set: true,
    });
    expect(standIn.requests.at(-1)).toMatchObject({ path: '/profile', bearer: 'present', auth: { generation: 1 }, status: 200 });
  });

  it('rotates refresh tokens and ends the family when a used one comes back', async () => {
    const first = await signIn();
    const second = (await call('POST', '/auth/refresh', { body: { refresh_token: first.refresh_token } })).json.data;
    expect(second.refresh_token).not.toBe(first.refresh_token);
    expect((await call('GET', '/profile', { token: second.access_token })).status).toBe(200);

    const reused = await call('POST', '/auth/refresh', { body: { refresh_token: first.refresh_token } });
    expect(reused.status).toBe(401);
    expect(reused.json.error.code).toBe('AUTH_REFRESH_REUSED');
    // Every token of that sign-in is void now.
    expect((await call('GET', '/profile', { token: second.access_token })).json.error.code).toBe('AUTH_TOKEN_INVALID');
    expect((await call('POST', '/auth/refresh', { body: { refresh_token: second.refresh_token } })).status).toBe(401);
  });

  it('answers expired access tokens with AUTH_TOKEN_EXPIRED', async () => {
    const { access_token } = await signIn();
    standIn.accounts.expireAccessTokens();
    expect((await call('GET', '/profile', { token: access_token })).json.error.code).toBe('AUTH_TOKEN_EXPIRED');
  });

  it('gives the demo customer services, connections and a WireGuard configuration', async () => {
    const { access_token: token } = await signIn();
    const services = (await call('GET', '/services?status=all', { token })).json.data.services;
    expect(services.map((s: { status: string }) => s.status)).toEqual(['active', 'expired']);
    const connections = (await call('GET', '/services/101/connections', { token })).json.data.connections;
    expect(connections.map((c: { protocol: string }) => c.protocol)).toEqual(['wireguard', 'subscription']);
    const config = (await call('GET', '/services/101/connections/201/config?location=1&tunnel=302&mtu=1280', { token })).json;
    expect(config.data.config).toMatch(/^\[Interface\]\nPrivateKey = [A-Za-z0-9+/]{43}=\n[\s\S]*MTU = 1280[\s\S]*Endpoint = 127\.0\.0\.1:51821/);
    const mismatch = await call('GET', '/services/101/connections/201/config?location=9', { token });
    expect(mismatch.json.error.code).toBe('LOCATION_MISMATCH');
  });

  it('takes a ticket reply as a multipart form and serves its attachment with the bearer token', async () => {
    const { access_token: token } = await signIn();
    const form = new FormData();
    form.append('comment', 'Here it is');
    form.append('image', new Blob([new Uint8Array([1, 2, 3])], { type: 'image/png' }), 'speed.png');
    const answer = await call('POST', '/tickets/401/comments', { form, token, base: 1 });
    expect(answer.status).toBe(200);
    const attachment = answer.json.data.comments.at(-1).attachment_url as string;
    expect(attachment.startsWith(standIn.baseUrls[1])).toBe(true);
    const path = attachment.slice(standIn.baseUrls[1].length);
    const file = await call('GET', path, { token, headers: { Accept: '*/*' }, base: 1 });
    expect(file.headers['content-type']).toBe('image/png');
    expect((await call('GET', path, { headers: { Accept: '*/*' }, base: 1 })).status).toBe(401);
  });
});

describe('faults of the stand-in', () => {
  it('answers a scripted 5xx once, with or without an envelope', async () => {
    standIn.fault({ kind: 'status', path: '/init', status: 502 });
    standIn.fault({ kind: 'status', path: '/init', status: 503, code: 'MAINTENANCE' });
    const bare = await call('GET', '/init');
    expect([bare.status, bare.json]).toEqual([502, '']);
    const wrapped = await call('GET', '/init');
    expect([wrapped.status, wrapped.json.error.code]).toEqual([503, 'MAINTENANCE']);
    expect((await call('GET', '/init')).status).toBe(200);
  });

  it('hangs, drops, and closes a port', async () => {
    standIn.fault({ kind: 'hang', base: 0, path: '/init' });
    await expect(call('GET', '/init', { timeoutMs: 300 })).rejects.toThrow('timed out');
    standIn.fault({ kind: 'drop', base: 0, path: '/init' });
    await expect(call('GET', '/init')).rejects.toThrow(/socket hang up|ECONNRESET/);
    await standIn.closeBase(2);
    await expect(call('GET', '/init', { base: 2 })).rejects.toThrow(/ECONNREFUSED/);
    await standIn.openBase(2);
    expect((await call('GET', '/init', { base: 2 })).status).toBe(200);
  });

  it('logs every request with what the checks saw, never a token', async () => {
    const entry = standIn.requests.find((r) => r.path === '/auth/login')!;
    expect(entry).toMatchObject({
      method: 'POST',
      headers: { platform: 'windows', version: '1.2.6', deviceId, contentType: 'application/json' },
      bearer: 'absent',
    });
    expect(JSON.stringify(standIn.requests)).not.toMatch(/demo-password/);
  });
});
