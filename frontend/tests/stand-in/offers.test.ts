// @vitest-environment node
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { demoAccount, startStandIn, type StandIn } from '../../stand-in/index.mjs';
import { startSignedIn } from './client';
import { wireGuardKeys } from './wireguard-keys';

const running: StandIn[] = [];
const folders: string[] = [];
afterEach(async () => {
  await Promise.all(running.splice(0).map((standIn) => standIn.stop()));
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

const day = 86_400_000;
const gib = 1024 ** 3;

interface Service {
  id: number;
  title: string;
  type_label?: string;
  status: string;
  is_test?: boolean;
  expires_at: string;
  traffic?: { total_bytes: number | null };
}

async function signedIn(options: Parameters<typeof startStandIn>[0] = {}) {
  const { standIn, client, token } = await startSignedIn(options);
  running.push(standIn);
  const get = async (path: string) => (await client.call('GET', path, { token })).json.data;
  const post = (path: string, body: unknown) => client.call('POST', path, { body, token });
  const services = async (): Promise<Service[]> => (await get('/services?status=all')).services;
  const service = async (id: number) => (await services()).find((s) => s.id === id)!;
  return { standIn, get, post, services, service };
}

describe('the offers of the demo account', () => {
  it('lists offers on its services, blocked where they cannot be claimed, and offers of every reward type', async () => {
    const { get } = await signedIn();
    const offers = await get('/migration');
    const onServices = offers.eligible_services.map(
      (e: { service: { id: number }; migration: { campaign_id: number; claimable: boolean; unclaimable_reason: string | null } }) => [
        e.service.id,
        e.migration.campaign_id,
        e.migration.claimable,
        e.migration.unclaimable_reason,
      ],
    );
    expect(onServices).toEqual([
      [101, 21, true, null],
      [101, 22, true, null],
      [102, 21, false, 'Renew this service first.'],
      [102, 23, true, null],
      [102, 24, true, null],
    ]);
    const types = new Set([
      ...offers.eligible_services.map((e: { migration: { reward_type: string } }) => e.migration.reward_type),
      ...offers.eligible_campaigns.map((c: { reward_type: string }) => c.reward_type),
    ]);
    expect([...types].sort()).toEqual(['BUY_TRAFFIC', 'CONVERT_CASH', 'GIFT_DAYS', 'GIFT_OR_TRIAL', 'MIGRATE_SERVICE', 'TRIAL']);
    // What the stand-in decides by stays inside it.
    expect(JSON.stringify(offers)).not.toMatch(/"(appliesTo|blocked|channel|credit)"/);
    expect(offers.eligible_services[0].service).not.toHaveProperty('connections');
  });
});

describe('claiming an offer', () => {
  // [what, claim body, status, code or the answer's grant, the service that changed]
  const cases: [string, object, number, string | { days: number; mb: number }, number | null][] = [
    ['days on a service', { campaign_id: 21, user_service_id: 101 }, 200, { days: 7, mb: 0 }, 101],
    ['days on a service that cannot have them', { campaign_id: 21, user_service_id: 102 }, 409, 'MIGRATION_CLAIM_FAILED', null],
    ['traffic on its own service', { campaign_id: 22, user_service_id: 101 }, 200, { days: 0, mb: 20 * 1024 }, 101],
    ['a move without a target renews the plan', { campaign_id: 23, user_service_id: 102 }, 200, { days: 30, mb: 0 }, 102],
    ['a move to another service', { campaign_id: 23, user_service_id: 102, target_user_service_id: 101 }, 200, { days: 30, mb: 0 }, 101],
    ['cash for an expired plan', { campaign_id: 24, user_service_id: 102 }, 200, { days: 0, mb: 0 }, 102],
    ['an offer on a service without the service', { campaign_id: 22 }, 422, 'VALIDATION_FAILED', null],
    ['the welcome gift', { campaign_id: 11 }, 200, { days: 7, mb: 0 }, 101],
    ['a traffic top-up to a chosen service', { campaign_id: 14, target_user_service_id: 101 }, 200, { days: 0, mb: 10 * 1024 }, 101],
    ['gift or trial with an active plan', { campaign_id: 13 }, 200, { days: 10, mb: 0 }, 101],
    ['a server move for the active plan', { campaign_id: 15 }, 200, { days: 30, mb: 0 }, 101],
    ['an offer for the website only', { campaign_id: 16 }, 403, 'MIGRATION_CHANNEL_NOT_ALLOWED', null],
    ['an offer that does not exist', { campaign_id: 99 }, 404, 'MIGRATION_CAMPAIGN_NOT_FOUND', null],
    ['a service of someone else', { campaign_id: 21, user_service_id: 555 }, 404, 'SERVICE_NOT_FOUND', null],
    ['a target that is not active', { campaign_id: 22, user_service_id: 101, target_user_service_id: 102 }, 422, 'VALIDATION_FAILED', null],
    ['no campaign', { user_service_id: 101 }, 422, 'VALIDATION_FAILED', null],
  ];

  it.each(cases)('%s', async (_, body, status, outcome, changed) => {
    const { post, service } = await signedIn();
    const before = changed === null ? null : await service(changed);
    const answer = await post('/migration/claim', body);
    expect(answer.status).toBe(status);
    if (typeof outcome === 'string') {
      expect(answer.json.error.code).toBe(outcome);
      return;
    }
    expect(answer.json.data.claim).toEqual({ granted_days: outcome.days, granted_traffic_mb: outcome.mb });
    expect(answer.json.data.service.id).toBe(changed);
    const after = await service(changed!);
    // Days make a plan run; cash leaves it as it was.
    expect(after.status).toBe(outcome.days ? 'active' : before!.status);
    expect(answer.json.data.service.expires_at).toBe(after.expires_at);
    if (outcome.mb) expect(after.traffic!.total_bytes! - before!.traffic!.total_bytes!).toBe((outcome.mb / 1024) * gib);
    if (outcome.days && before!.status === 'active') {
      expect(Date.parse(after.expires_at) - Date.parse(before!.expires_at)).toBe(outcome.days * day);
    }
  });

  it('is claimed once: the offer leaves the list and a second claim fails', async () => {
    const { post, get } = await signedIn();
    expect((await post('/migration/claim', { campaign_id: 11 })).status).toBe(200);
    expect((await post('/migration/claim', { campaign_id: 21, user_service_id: 101 })).status).toBe(200);
    const offers = await get('/migration');
    expect(offers.eligible_campaigns.map((c: { campaign_id: number }) => c.campaign_id)).not.toContain(11);
    expect(offers.eligible_services.some((e: { service: { id: number }; migration: { campaign_id: number } }) => e.service.id === 101 && e.migration.campaign_id === 21)).toBe(false);
    const again = await post('/migration/claim', { campaign_id: 11 });
    expect([again.status, again.json.error.code]).toEqual([409, 'MIGRATION_CLAIM_FAILED']);
  });

  it('makes a trial service of the chosen type for an account without an active plan', async () => {
    const { post, services, standIn } = await signedIn();
    standIn.customerOf(demoAccount.mobile).services.length = 0;
    const answer = await post('/migration/claim', { campaign_id: 12, service_type: 'wireguard' });
    expect(answer.status).toBe(200);
    expect(answer.json.data.claim).toEqual({ granted_days: 0, granted_traffic_mb: 0 });
    const [made] = await services();
    expect(made).toMatchObject({ id: 900, title: 'Trial', type_label: 'Trial · WireGuard', status: 'active', is_test: true, traffic: { total_bytes: 5 * gib } });
    expect(answer.json.data.service).toMatchObject({ id: 900, expires_at: made.expires_at });
    const unknown = await post('/migration/claim', { campaign_id: 13, service_type: 'carrier-pigeon' });
    expect([unknown.status, unknown.json.error.code]).toEqual([422, 'VALIDATION_FAILED']);
  });
});

describe('free tests', () => {
  it('counts down what is left of each kind, gives the gift with the first only, and refuses when none is left', async () => {
    const { get, post, services } = await signedIn();
    const left = async () =>
      Object.fromEntries((await get('/test-config')).types.map((t: { create_type: string; remaining: number }) => [t.create_type, t.remaining]));
    expect(await get('/test-config')).toMatchObject({ enabled: true, types: [{ badge: 'Free', enabled: true }, { enabled: true }, { enabled: false }] });
    expect(await left()).toEqual({ wireguard_test: 1, subscription_test: 2, premium_test: 1 });

    const first = await post('/test-config', { type: 'subscription_test' });
    expect(first.status).toBe(200);
    expect(first.json.meta.first_login_gift).toEqual({ title: expect.any(String), message: expect.any(String) });
    expect(first.json.data.service).toMatchObject({ title: 'Free test', type_label: 'Test · Several servers', is_test: true, status: 'active' });
    expect((await services()).map((s) => s.id)).toContain(first.json.data.service.id);

    const second = await post('/test-config', { type: 'subscription_test' });
    expect(second.status).toBe(200);
    expect(second.json.meta).not.toHaveProperty('first_login_gift');
    expect(second.json.data.service.id).not.toBe(first.json.data.service.id);
    expect(await left()).toEqual({ wireguard_test: 1, subscription_test: 0, premium_test: 1 });

    for (const type of ['subscription_test', 'premium_test', 'unknown']) {
      const refused = await post('/test-config', { type });
      expect([type, refused.status, refused.json.error.code]).toEqual([type, 409, 'TEST_CONFIG_FAILED']);
    }
  });

  it("comes with a WireGuard connection through the service's peers, whose keys it is given again after a restart", async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'stand-in-offers-')), 'data');
    folders.push(join(dataDir, '..'));
    const peerAt = (port: number) => {
      const peer = wireGuardKeys();
      return { name: `Rig ${port}`, type: 'direct' as const, host: '127.0.0.1', port, publicKey: peer.publicKey,
        clientPrivateKey: wireGuardKeys().privateKey, clientAddress: '10.77.0.2/32' };
    };
    const configOf = async (session: Awaited<ReturnType<typeof signedIn>>) => {
      const made = (await session.services()).find((s) => s.is_test)!;
      const [connection] = (await session.get(`/services/${made.id}/connections`)).connections;
      expect(connection).toMatchObject({ protocol: 'wireguard', available: true, tunnels: [{ host: '127.0.0.1' }] });
      return (await session.get(`/services/${made.id}/connections/${connection.id}/config?tunnel=${connection.tunnels[0].id}`)).config as string;
    };

    const before = peerAt(40301);
    const first = await signedIn({ dataDir, wireGuardPeers: [before] });
    expect((await first.post('/test-config', { type: 'wireguard_test' })).status).toBe(200);
    expect(await configOf(first)).toContain(`PublicKey = ${before.publicKey}`);
    await first.standIn.stop();

    // The peers of this start, not the keys of the last: those never reach the data file.
    const after = peerAt(40302);
    const second = await signedIn({ dataDir, wireGuardPeers: [after] });
    const config = await configOf(second);
    expect(config).toContain(`PublicKey = ${after.publicKey}`);
    expect(config).toContain('Endpoint = 127.0.0.1:40302');
  });

  it('keeps claims, credit and tests left across a restart', async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'stand-in-offers-')), 'data');
    folders.push(join(dataDir, '..'));
    const first = await signedIn({ dataDir });
    await first.post('/migration/claim', { campaign_id: 11 });
    await first.post('/test-config', { type: 'wireguard_test' });
    await first.standIn.stop();

    const second = await signedIn({ dataDir });
    expect((await second.get('/migration')).eligible_campaigns.map((c: { campaign_id: number }) => c.campaign_id)).not.toContain(11);
    const types = (await second.get('/test-config')).types;
    expect(types[0]).toMatchObject({ create_type: 'wireguard_test', remaining: 0 });
    const again = await second.post('/test-config', { type: 'subscription_test' });
    expect(again.json.meta).not.toHaveProperty('first_login_gift');
  });
});
