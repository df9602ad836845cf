// @vitest-environment node
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { type StandIn } from '../../stand-in/index.mjs';
import { startSignedIn } from './client';

// Every WireGuard connection of a customer goes through the same peers, but a
// tunnel id names one tunnel of one connection: the page tells the chosen
// route by it, and the config and the test report find the tunnel by it.

const running: StandIn[] = [];
const folders: string[] = [];
afterEach(async () => {
  await Promise.all(running.splice(0).map((standIn) => standIn.stop()));
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

function dataFolder() {
  const folder = mkdtempSync(join(tmpdir(), 'stand-in-tunnels-'));
  folders.push(folder);
  return join(folder, 'data');
}

interface Route {
  service: number;
  connection: number;
  tunnels: { id: number; name: string; host: string; port: number }[];
}

/** The demo customer, signed in to a stand-in of its own. */
async function demo(dataDir?: string) {
  const { standIn, client, token } = await startSignedIn({ dataDir });
  running.push(standIn);
  const get = async (path: string) => (await client.call('GET', path, { token })).json;
  const post = async (path: string, body: unknown) => (await client.call('POST', path, { body, token })).json;
  const at = (route: Route, what: string) => `/services/${route.service}/connections/${route.connection}/${what}`;
  return {
    standIn,
    freeTest: async () => expect((await post('/test-config', { type: 'wireguard_test' })).success).toBe(true),
    trial: async () => expect((await post('/migration/claim', { campaign_id: 12, service_type: 'wireguard' })).success).toBe(true),
    /** Every WireGuard connection of every service, in the order the service lists them. */
    async routes(): Promise<Route[]> {
      const services: { id: number }[] = (await get('/services?status=all')).data.services;
      const lists = await Promise.all(services.map(async ({ id }) => ({ id, connections: (await get(`/services/${id}/connections`)).data.connections })));
      return lists.flatMap(({ id, connections }) =>
        connections
          .filter((c: { protocol: string }) => c.protocol === 'wireguard')
          .map((c: { id: number; tunnels: Route['tunnels'] }) => ({ service: id, connection: c.id, tunnels: c.tunnels })),
      );
    },
    config: (route: Route, tunnel: number) => get(`${at(route, 'config')}?tunnel=${tunnel}`),
    report: (route: Route, tunnel: number) =>
      post(at(route, 'test-report'), { tunnel_id: String(tunnel), result: 'ok', handshake_ms: 20, rtt_ms: 40, dns_ms: null }),
  };
}

/** The tunnel ids of `routes`, after checking that none of them names two tunnels. */
function ownIds(routes: Route[]) {
  const ids = routes.flatMap((route) => route.tunnels.map((tunnel) => tunnel.id));
  expect(ids.filter((id, index) => ids.indexOf(id) !== index)).toEqual([]);
  return ids;
}

const endpoint = (config: string) => /^Endpoint = (.*)$/m.exec(config)?.[1];

describe("the tunnels of a customer's WireGuard connections", () => {
  it('have ids of their own in each connection, made at the start or later, which its config and reports find', async () => {
    const customer = await demo();
    await customer.freeTest();
    await customer.trial();
    const routes = await customer.routes();
    expect(routes.map((route) => [route.service, route.tunnels.map((tunnel) => tunnel.name)])).toEqual([
      [101, ['Direct', 'Relay']],
      [900, ['Direct', 'Relay']],
      [901, ['Direct', 'Relay']],
    ]);
    const ids = ownIds(routes);

    for (const route of routes) {
      for (const tunnel of route.tunnels) {
        expect(endpoint((await customer.config(route, tunnel.id)).data.config)).toBe(`${tunnel.host}:${tunnel.port}`);
        expect((await customer.report(route, tunnel.id)).data).toEqual({ received: true });
      }
      for (const other of ids.filter((id) => !route.tunnels.some((tunnel) => tunnel.id === id))) {
        expect([other, (await customer.config(route, other)).error?.code]).toEqual([other, 'TUNNEL_NOT_FOUND']);
        expect([other, (await customer.report(route, other)).error?.code]).toEqual([other, 'TUNNEL_NOT_FOUND']);
      }
    }
    expect(customer.standIn.testReports().map((report) => [report.service, report.connection, report.tunnel_id])).toEqual(
      routes.flatMap((route) => route.tunnels.map((tunnel) => [route.service, route.connection, String(tunnel.id)])),
    );
  });

  it('keep their ids across a restart that restores the saved state, and a service made after it gets others', async () => {
    const dataDir = dataFolder();
    const first = await demo(dataDir);
    await first.freeTest();
    const before = await first.routes();
    await first.standIn.stop();

    const second = await demo(dataDir);
    expect(await second.routes()).toEqual(before);
    await second.trial();
    const after = await second.routes();
    expect(after.slice(0, -1)).toEqual(before);
    ownIds(after);
  });

  it('saved under the same ids in several connections get ids of their own at the next start, the first connection keeping its', async () => {
    const dataDir = dataFolder();
    const first = await demo(dataDir);
    await first.freeTest();
    const [premium, test] = await first.routes();
    await first.standIn.stop();
    const file = join(dataDir, 'state.json');
    const saved = JSON.parse(readFileSync(file, 'utf8'));
    const madeConnection = saved.customers[1].services.find((s: { id: number }) => s.id === test.service).connections[0];
    madeConnection.tunnels = premium.tunnels;
    writeFileSync(file, JSON.stringify(saved));

    const second = await demo(dataDir);
    const routes = await second.routes();
    expect(routes[0]).toEqual(premium);
    expect(routes[1].tunnels.map(({ id: _, ...tunnel }) => tunnel)).toEqual(premium.tunnels.map(({ id: _, ...tunnel }) => tunnel));
    ownIds(routes);
  });
});
