// A small client of a running stand-in for its tests: the program's headers,
// its certificate authority, JSON or multipart bodies, and the answer parsed.
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { expect } from 'vitest';
import { demoAccount, startStandIn, type StandIn } from '../../stand-in/index.mjs';

export interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  json: any;
}

export interface CallOptions {
  body?: unknown;
  form?: FormData;
  token?: string;
  headers?: Record<string, string>;
  base?: number;
  timeoutMs?: number;
}

export interface Tokens {
  access_token: string;
  refresh_token: string;
  expires_in: number;
}

export function clientOf(standIn: StandIn, deviceId = randomUUID()) {
  const ca = readFileSync(standIn.caFile);
  const program = () => ({ 'X-App-Platform': 'windows', 'X-App-Version': '1.2.6', 'X-Device-Id': deviceId, Accept: 'application/json' });
  const signInFields = { device_id: deviceId, platform: 'windows', app_version: '1.2.6' };

  async function call(method: string, path: string, options: CallOptions = {}): Promise<Answer> {
    const headers: Record<string, string> = { ...program(), ...options.headers };
    let payload: Buffer | undefined;
    if (options.form) {
      const encoded = new Response(options.form);
      payload = Buffer.from(await encoded.arrayBuffer());
      headers['Content-Type'] = encoded.headers.get('content-type')!;
    } else if (options.body !== undefined) {
      payload = Buffer.from(JSON.stringify(options.body));
      headers['Content-Type'] ??= 'application/json';
    }
    if (options.token) headers.Authorization = `Bearer ${options.token}`;
    return new Promise((resolve, reject) => {
      const req = request(
        `${standIn.baseUrls[options.base ?? 0]}${path}`,
        { method, headers, ca, timeout: options.timeoutMs ?? 30_000 },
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

  async function signIn(): Promise<Tokens> {
    const answer = await call('POST', '/auth/login', {
      body: { mobile: demoAccount.mobile, password: demoAccount.password, ...signInFields },
    });
    expect(answer.status).toBe(200);
    return answer.json.data;
  }

  return { call, signIn, program, signInFields, ca };
}

/**
 * A stand-in started with `options`, a client of it and the demo user's access
 * token. A stand-in whose sign-in fails is stopped before the failure is passed on.
 */
export async function startSignedIn(options: Parameters<typeof startStandIn>[0] = {}) {
  const standIn = await startStandIn(options);
  try {
    const client = clientOf(standIn);
    const token = (await client.signIn()).access_token;
    return { standIn, client, token };
  } catch (error) {
    await standIn.stop();
    throw error;
  }
}
