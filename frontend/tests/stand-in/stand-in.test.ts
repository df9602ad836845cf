// @vitest-environment node
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { demoAccount, demoCode, startStandIn, type StandIn } from '../../stand-in/index.mjs';

let standIn: StandIn;
let ca: Buffer;
const deviceId = randomUUID();

beforeAll(async () => {
  standIn = await startStandIn();
  ca = readFileSync(standIn.caFile);
}, 30_000);
afterAll(() => standIn?.stop());

interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  json: any;
}

const program = () => ({ 'X-App-Platform': 'windows', 'X-App-Version': '1.2.6', 'X-Device-Id': deviceId, Accept: 'application/json' });

function call(
  method: string,
  path: string,
  options: { body?: unknown; token?: string; headers?: Record<string, string>; base?: number; timeoutMs?: number } = {},
): Promise<Answer> {
  const headers: Record<string, string> = { ...program(), ...options.headers };
  let payload: Buffer | undefined;
  if (options.body !== undefined) {
    payload = Buffer.from(JSON.stringify(options.body));
    headers['Content-Type'] ??= 'application/json';
  }
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  return new Promise((resolve, reject) => {
    const req = request(
      `${standIn.baseUrls[options.base ?? 0]}${path}`,
      { method, headers, ca, timeout: options.timeoutMs ?? 5000 },
      (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => {
          const text = Buffer.concat(chunks).toString();
          let json: unknown;
          try {
            json = JSON.parse(text);
          } catch {
            json = text;
          }
          resolve({ status: res.statusCode!, headers: res.headers, json });
        });
      },
    );
    req.on('timeout', () => req.destroy(new Error('timed out')));
    req.on('error', reject);
    req.end(payload);
  });
}

const signInFields = { device_id: deviceId, platform: 'windows', app_version: '1.2.6' };

async function signIn() {
  const answer = await call('POST', '/auth/login', {
    body: { mobile: demoAccount.mobile, password: demoAccount.password, ...signInFields },
  });
  expect(answer.status).toBe(200);
  return answer.json.data as { access_token: string; refresh_token: string; expires_in: number };
}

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
    const challenge = await call('POST', '/auth/login', { body: { mobile: demoAccount.mobile, ...signInFields } });
    expect(challenge.json.data).toMatchObject({ otp_required: true, password_set: true, otp_length: 6 });
    const wrong = await call('POST', '/auth/otp/verify', {
      body: { login_challenge: challenge.json.data.login_challenge, code: '000000', ...signInFields },
    });
    expect(wrong.json.error.code).toBe('AUTH_OTP_INVALID');
    const verified = await call('POST', '/auth/otp/verify', {
      body: { login_challenge: challenge.json.data.login_challenge, code: demoCode, ...signInFields },
    });
    expect(verified.json.data.access_token).toEqual(expect.any(String));
  });

  it('checks the sign-in fields against the headers', async () => {
    const answer = await call('POST', '/auth/login', {
      body: { mobile: demoAccount.mobile, password: 'x', ...signInFields, device_id: randomUUID() },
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
    const encoded = new Response(form);
    const body = Buffer.from(await encoded.arrayBuffer());
    const answer = await new Promise<Answer>((resolve, reject) => {
      const req = request(
        `${standIn.baseUrls[1]}/tickets/401/comments`,
        {
          method: 'POST',
          ca,
          headers: { ...program(), Authorization: `Bearer ${token}`, 'Content-Type': encoded.headers.get('content-type')! },
        },
        (res) => {
          let text = '';
          res.on('data', (c) => (text += c));
          res.on('end', () => resolve({ status: res.statusCode!, headers: res.headers, json: JSON.parse(text) }));
        },
      );
      req.on('error', reject);
      req.end(body);
    });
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
