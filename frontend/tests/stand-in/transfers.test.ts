// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { type StandIn } from '../../stand-in/index.mjs';
import { startSignedIn } from './client';

const running: StandIn[] = [];
afterEach(async () => {
  vi.useRealTimers();
  await Promise.all(running.splice(0).map((standIn) => standIn.stop()));
});

async function signedIn(transferCooldownS: number) {
  const { standIn, client, token } = await startSignedIn({ transferCooldownS });
  running.push(standIn);
  const move = (target: number | string, key: string, service = 101) =>
    client.call('POST', `/services/${service}/transfer`, { body: { target_server_id: target, request_key: key }, token });
  const targets = async (service = 101) => (await client.call('GET', `/services/${service}/transfer/targets`, { token })).json.data;
  const service = async () => (await client.call('GET', '/services', { token })).json.data.services[0];
  const connections = async () => (await client.call('GET', '/services/101/connections', { token })).json.data.connections;
  return { call: client.call, token, move, targets, service, connections };
}

interface Server {
  id: number;
  selectable: boolean;
  unavailable_reason?: string;
  occupancy_percent?: number;
  occupancy_label?: string;
  health_label?: string;
}

describe('transfer targets', () => {
  it('lists the countries with the current server among them and the month so far', async () => {
    const { targets, service } = await signedIn(60);
    const answer = await targets();
    expect(answer).toMatchObject({ available: true, unavailable_reason: '', max_changes_per_month: 3, monthly_change_count: 0, cooldown_until: null });
    const current = (await service()).location;
    const germany = answer.countries.find((c: { country_code: string }) => c.country_code === 'DE');
    expect(germany.servers.map((s: Server) => s.id)).toContain(current.id);
    const servers: Server[] = answer.countries.flatMap((c: { servers: Server[] }) => c.servers);
    for (const server of servers) {
      expect(server).not.toHaveProperty('city');
      expect(server.occupancy_percent).toBeGreaterThanOrEqual(0);
      expect(server.occupancy_percent).toBeLessThanOrEqual(100);
      expect([server.occupancy_label, server.health_label]).toEqual([expect.any(String), expect.any(String)]);
    }
    expect(servers.filter((s) => !s.selectable)).toEqual([expect.objectContaining({ unavailable_reason: expect.any(String) })]);
  });

  it('says an expired service cannot move, and refuses to move it', async () => {
    const { targets, move } = await signedIn(0);
    expect(await targets(102)).toMatchObject({ available: false, unavailable_reason: 'The service is not active.' });
    const answer = await move(501, 'expired', 102);
    expect([answer.status, answer.json.error.code]).toEqual([403, 'SERVICE_NOT_ACTIVE']);
  });
});

describe('a transfer', () => {
  it.each<[string, number, number[], number | string, string, number, string | null, number]>([
    ['to the current server', 0, [], 1, 'new', 409, 'TRANSFER_FAILED', 0],
    ['to the server it moved to before', 0, [501], 501, 'new', 409, 'TRANSFER_FAILED', 1],
    ['to a server that is not selectable', 0, [], 502, 'new', 409, 'TRANSFER_FAILED', 0],
    ['to an unknown server', 0, [], 999, 'new', 404, 'SERVER_NOT_FOUND', 0],
    ['during the cooldown after a move', 60, [501], 601, 'new', 429, 'TRANSFER_IN_PROGRESS', 1],
    ['past the changes of the month', 0, [501, 601, 501], 601, 'new', 429, 'TRANSFER_LIMIT_EXCEEDED', 3],
    ['with the key of an earlier move', 60, [501], 501, 'key-0', 200, null, 1],
    ['with a server id as decimal text', 0, [], '601', 'new', 200, null, 1],
  ])('%s', async (_, cooldownS, earlier, target, key, status, code, count) => {
    const { move, targets, service } = await signedIn(cooldownS);
    for (const [index, id] of earlier.entries()) expect((await move(id, `key-${index}`)).status).toBe(200);
    const before = (await service()).location;

    const answer = await move(target, key);
    expect([answer.status, answer.json.error?.code ?? null]).toEqual([status, code]);
    expect((await targets()).monthly_change_count).toBe(count);
    if (status !== 200 || key !== 'new') expect((await service()).location).toEqual(before);
  });

  it('moves the service and its WireGuard connection to the target server', async () => {
    const { move, service, connections, call, token } = await signedIn(0);
    expect((await move(601, 'to-helsinki')).json.data).toEqual({ status: 'completed', target_server_id: 601 });

    const helsinki = { id: 601, name: 'Helsinki', country_code: 'FI', country_name: 'Finland' };
    expect((await service()).location).toEqual(helsinki);
    const [wireGuard, subscription] = await connections();
    expect(wireGuard.location).toEqual({ ...helsinki, online: true });
    expect(subscription.location).toBeNull();
    const config = (path: string) => call('GET', `/services/101/connections/201/config?${path}`, { token });
    expect((await config('location=601&tunnel=301')).status).toBe(200);
    expect((await config('location=1&tunnel=301')).json.error.code).toBe('LOCATION_MISMATCH');
  });

  it('answers a repeated key of a move with its first answer, checks a refused key afresh, and refuses the key for another move', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2031-03-10T12:00:00Z'));
    const { move, targets } = await signedIn(60);
    expect((await move(501, 'first')).status).toBe(200);
    const repeated = await move(501, 'first');
    expect([repeated.status, repeated.json.data]).toEqual([200, { status: 'completed', target_server_id: 501 }]);
    expect((await targets()).monthly_change_count).toBe(1);
    const refused = await move(601, 'second');
    expect(refused.json.error).toMatchObject({ code: 'TRANSFER_IN_PROGRESS', details: { cooldown_until: '2031-03-10T12:01:00.000Z' } });
    expect((await targets()).cooldown_until).toBe('2031-03-10T12:01:00.000Z');

    vi.setSystemTime(new Date('2031-03-10T12:01:01Z'));
    expect((await targets()).cooldown_until).toBeNull();
    const reused = await move(1, 'first');
    expect([reused.status, reused.json.error.details]).toEqual([422, { field: 'request_key' }]);
    expect((await move(601, 'second')).status).toBe(200);
    expect((await targets()).monthly_change_count).toBe(2);
  });

  it('counts the changes of the calendar month only', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2031-01-31T23:30:00Z'));
    const { move, targets } = await signedIn(0);
    for (const [index, id] of [501, 601, 501].entries()) expect((await move(id, `january-${index}`)).status).toBe(200);
    expect(await targets()).toMatchObject({ available: false, monthly_change_count: 3 });

    vi.setSystemTime(new Date('2031-02-01T00:10:00Z'));
    expect(await targets()).toMatchObject({ available: true, unavailable_reason: '', monthly_change_count: 0 });
    expect((await move(601, 'february-0')).status).toBe(200);
  });
});
