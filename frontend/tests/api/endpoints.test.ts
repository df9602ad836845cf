import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '../../src/api';
import { ok, signedIn, startFakeService, type Reply } from './fake-service';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {} }));

beforeEach(() => localStorage.clear());

const device = { device_id: expect.any(String), platform: 'windows', app_version: '1.2.6' };

// [call, method, path, query, body, auth]
const table: [string, () => Promise<unknown>, string, string, string, unknown, boolean][] = [
  ['init', () => api.getInit(), 'GET', '/init', '', undefined, false],
  ['login with a password', () => api.login({ mobile: '0912', password: 'pw' }), 'POST', '/auth/login', '',
    { mobile: '0912', password: 'pw', ...device }, false],
  ['login without one', () => api.login({ mobile: '0912', password: '' }), 'POST', '/auth/login', '',
    { mobile: '0912', ...device }, false],
  ['otp resend', () => api.resendOtp('c1'), 'POST', '/auth/otp/resend', '', { login_challenge: 'c1' }, false],
  ['otp verify', () => api.verifyOtp({ loginChallenge: 'c1', code: '123456' }), 'POST', '/auth/otp/verify', '',
    { login_challenge: 'c1', code: '123456', ...device }, false],
  ['register start', () => api.registerStart('0912'), 'POST', '/auth/register/start', '', { mobile: '0912' }, false],
  ['register verify', () => api.registerVerify({ registerChallenge: 'r1', code: '1', password: 'pw' }), 'POST',
    '/auth/register/verify', '', { register_challenge: 'r1', code: '1', password: 'pw', ...device }, false],
  ['password forgot', () => api.forgotPassword('0912'), 'POST', '/auth/password/forgot', '', { mobile: '0912' }, false],
  ['password reset', () => api.resetPassword({ passwordResetChallenge: 'p1', code: '1', newPassword: 'secret1' }),
    'POST', '/auth/password/reset', '',
    { password_reset_challenge: 'p1', code: '1', new_password: 'secret1', ...device }, false],
  ['logout', () => api.logout(), 'POST', '/auth/logout', '', undefined, true],
  ['profile', () => api.getProfile(), 'GET', '/profile', '', undefined, true],
  ['services', () => api.getServices(), 'GET', '/services', 'status=active', undefined, true],
  ['all services', () => api.getServices('all'), 'GET', '/services', 'status=all', undefined, true],
  ['connections', () => api.getConnections(5), 'GET', '/services/5/connections', '', undefined, true],
  ['config', () => api.getConnectionConfig(5, 6, { location: 7, tunnel: 8, mtu: undefined }), 'GET',
    '/services/5/connections/6/config', 'location=7&tunnel=8', undefined, true],
  ['subscription', () => api.getSubscription(5, 6), 'GET', '/services/5/connections/6/subscription', '', undefined, true],
  ['test report', () => api.sendTestReport(5, 6, { tunnel_id: '8', result: 'ok', handshake_ms: 12.6, rtt_ms: Infinity }),
    'POST', '/services/5/connections/6/test-report', '',
    { tunnel_id: '8', result: 'ok', dns_ms: null, handshake_ms: 13, rtt_ms: null }, true],
  ['transfer targets', () => api.getTransferTargets(5), 'GET', '/services/5/transfer/targets', '', undefined, true],
  ['transfer', () => api.requestTransfer(5, { target_server_id: 3, request_key: 'k' }), 'POST', '/services/5/transfer',
    '', { target_server_id: 3, request_key: 'k' }, true],
  ['migration', () => api.getMigration(), 'GET', '/migration', '', undefined, true],
  ['migration claim', () => api.claimMigration({ campaign_id: 2, user_service_id: null, service_type: 'trial' }),
    'POST', '/migration/claim', '', { campaign_id: 2, service_type: 'trial' }, true],
  ['test config', () => api.getTestConfig(), 'GET', '/test-config', '', undefined, true],
  ['test config create', () => api.createTestConfig('v2ray'), 'POST', '/test-config', '', { type: 'v2ray' }, true],
  ['tickets', () => api.getTickets(), 'GET', '/tickets', '', undefined, true],
  ['ticket summary', () => api.getTicketSummary(), 'GET', '/tickets/summary', '', undefined, true],
  ['ticket categories', () => api.getTicketCategories(), 'GET', '/tickets/categories', '', undefined, true],
  ['ticket', () => api.getTicket('a b/c'), 'GET', '/tickets/a%20b%2Fc', '', undefined, true],
  ['split-tunnel catalog', () => api.getSplitTunnelCatalog(), 'GET', '/apps/split-tunnel', '', undefined, false],
];

describe('endpoint functions', () => {
  it.each(table)('%s', async (_, call, method, path, query, body, auth) => {
    const service = startFakeService(() => ok(null));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await signedIn(1);
    await call();
    const request = service.requests[0];
    expect({ method: request.method, path: request.path, query: request.query.toString(), body: request.body }).toEqual({
      method,
      path,
      query,
      body,
    });
    if (body && typeof body === 'object' && 'device_id' in body) {
      expect((request.body as { device_id: string }).device_id).toBe(request.headers['x-device-id']);
    }
    expect(service.bearer(request)).toBe(auth ? 'access-1' : undefined);
  });
});

describe('answers read by the endpoint functions', () => {
  const answering = (reply: Reply) => {
    startFakeService(() => reply);
    return signedIn(1);
  };

  it.each<[string, unknown, unknown[]]>([
    ['a bare list', [1, 2], [1, 2]],
    ['the field', { services: [3] }, [3]],
    ['neither', { services: 'none' }, []],
  ])('takes the list of a field from %s', async (_, data, list) => {
    await answering(ok(data));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(api.getServices()).resolves.toEqual(list);
  });

  it('warns naming the field when there is no list', async () => {
    await answering(ok({ tickets: 4 }));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await api.getTickets();
    expect(warn).toHaveBeenCalledWith('api: expected a list in `tickets`', 4);
  });

  it.each<[string, unknown, unknown]>([
    ['enabled unless false', { types: [{ create_type: 'a' }] }, { enabled: true, types: [{ create_type: 'a' }] }],
    ['explicitly disabled', { enabled: false }, { enabled: false, types: [] }],
  ])('reads the free-test configuration: %s', async (_, data, result) => {
    await answering(ok(data));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(api.getTestConfig()).resolves.toEqual(result);
  });

  it.each<[string, unknown, Record<string, unknown>, unknown]>([
    ['a service and a gift', { service: { id: 1 } }, { first_login_gift: { title: 't' } }, { service: { id: 1 }, gift: { title: 't' } }],
    ['the data itself, no gift', { id: 2 }, { first_login_gift: 'x' }, { service: { id: 2 }, gift: null }],
  ])('creates a free test from %s', async (_, data, meta, result) => {
    await answering(ok(data, meta));
    await expect(api.createTestConfig('t')).resolves.toEqual(result);
  });

  it.each<[unknown, number]>([
    [{ open_count: 3 }, 3],
    [{}, 0],
  ])('reads the open-ticket count of %j', async (data, count) => {
    await answering(ok(data));
    await expect(api.getTicketSummary()).resolves.toBe(count);
  });

  it.each<[unknown, unknown]>([
    [{ disclaimer: 'd', categories: [{ id: 1 }] }, { disclaimer: 'd', categories: [{ id: 1 }] }],
    [{}, { disclaimer: null, categories: [] }],
  ])('reads the split-tunnel catalog %j', async (data, result) => {
    await answering(ok(data));
    await expect(api.getSplitTunnelCatalog()).resolves.toEqual(result);
  });

  it('reads both offer lists', async () => {
    await answering(ok({ eligible_services: [{ service: {} }], eligible_campaigns: [] }));
    await expect(api.getMigration()).resolves.toEqual({ eligible_services: [{ service: {} }], eligible_campaigns: [] });
  });
});
