// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type StandIn } from '../../stand-in/index.mjs';
import { clientOf, startSignedIn } from './client';

let standIn: StandIn;
let client: ReturnType<typeof clientOf>;
let token: string;

beforeAll(async () => {
  ({ standIn, client, token } = await startSignedIn());
}, 30_000);
afterAll(() => standIn?.stop());

const report = { tunnel_id: '301', result: 'ok', handshake_ms: 41, rtt_ms: 87, dns_ms: null };
const send = (body: unknown, connection = 201) =>
  client.call('POST', `/services/101/connections/${connection}/test-report`, { body, token });

describe('route test reports', () => {
  it('records each report with its service, connection and time of arrival', async () => {
    const before = Date.now();
    expect((await send(report)).json.data).toEqual({ received: true });
    expect((await send({ ...report, tunnel_id: '302', result: 'timeout', handshake_ms: null, rtt_ms: null })).status).toBe(200);
    expect((await send({ ...report, result: 'dns_fail', dns_ms: 0 })).status).toBe(200);

    const reports = standIn.testReports();
    expect(reports).toEqual([
      { service: 101, connection: 201, ...report, at: expect.any(String) },
      { service: 101, connection: 201, tunnel_id: '302', result: 'timeout', handshake_ms: null, rtt_ms: null, dns_ms: null, at: expect.any(String) },
      { service: 101, connection: 201, ...report, result: 'dns_fail', dns_ms: 0, at: expect.any(String) },
    ]);
    expect(Date.parse(reports[0].at)).toBeGreaterThanOrEqual(before - 1000);
  });

  it.each<[string, unknown, number, string, string | null]>([
    ['a tunnel id as a number', { ...report, tunnel_id: 301 }, 422, 'VALIDATION_FAILED', 'tunnel_id'],
    ['no tunnel id', { ...report, tunnel_id: undefined }, 422, 'VALIDATION_FAILED', 'tunnel_id'],
    ['a result the service does not know', { ...report, result: 'COMPLETE' }, 422, 'VALIDATION_FAILED', 'result'],
    ['a time with a fraction', { ...report, handshake_ms: 41.5 }, 422, 'VALIDATION_FAILED', 'handshake_ms'],
    ['a time as text', { ...report, rtt_ms: '87' }, 422, 'VALIDATION_FAILED', 'rtt_ms'],
    ['a negative time', { ...report, rtt_ms: -1 }, 422, 'VALIDATION_FAILED', 'rtt_ms'],
    ['a time left out', { ...report, dns_ms: undefined }, 422, 'VALIDATION_FAILED', 'dns_ms'],
    ['a tunnel the connection does not have', { ...report, tunnel_id: '399' }, 404, 'TUNNEL_NOT_FOUND', null],
  ])('refuses %s and records nothing', async (_, body, status, code, field) => {
    const count = standIn.testReports().length;
    const answer = await send(body);
    expect([answer.status, answer.json.error.code]).toEqual([status, code]);
    if (field) expect(answer.json.error.details).toEqual({ field });
    expect(standIn.testReports()).toHaveLength(count);
  });

  it('refuses a report on a subscription, which has no tunnels', async () => {
    expect((await send(report, 202)).json.error.code).toBe('TUNNEL_NOT_FOUND');
  });
});
