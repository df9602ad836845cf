// The endpoints of a customer's services: the lists, a tunnel's WireGuard
// configuration, a subscription's nodes, the route test reports and the
// server transfer. Entries as in routes.mjs.
import { transfer, transferTargets } from './transfers.mjs';
import { ServiceError, invalid, notFound } from './service-error.mjs';
import { publicTunnel, wireGuardConfig } from './wireguard.mjs';

const reportResults = ['ok', 'dns_fail', 'timeout'];
const reportTimes = ['handshake_ms', 'rtt_ms', 'dns_ms'];

function serviceOf(ctx) {
  const service = ctx.customer.services.find((s) => String(s.id) === ctx.params.service);
  if (!service) throw notFound('SERVICE_NOT_FOUND', 'No such service.');
  return service;
}

function connectionOf(ctx, service = serviceOf(ctx)) {
  const connection = service.connections.find((c) => String(c.id) === ctx.params.connection);
  if (!connection) throw notFound('CONNECTION_NOT_FOUND', 'No such connection.');
  return connection;
}

export const publicService = ({ connections: _, ...service }) => service;
const publicConnection = ({ nodes: _, ...connection }) => ({ ...connection, tunnels: connection.tunnels.map(publicTunnel) });

/** The report as it is recorded; throws VALIDATION_FAILED naming the field at fault. */
function checkTestReport(body) {
  if (typeof body.tunnel_id !== 'string' || body.tunnel_id === '') throw invalid('tunnel_id must be text', { field: 'tunnel_id' });
  if (!reportResults.includes(body.result)) {
    throw invalid(`result must be one of ${reportResults.join(', ')}`, { field: 'result' });
  }
  for (const field of reportTimes) {
    const value = body[field];
    if (value !== null && !(Number.isInteger(value) && value >= 0)) {
      throw invalid(`${field} must be a whole number of milliseconds or null`, { field });
    }
  }
  const { tunnel_id, result, handshake_ms, rtt_ms, dns_ms } = body;
  return { tunnel_id, result, handshake_ms, rtt_ms, dns_ms };
}

export const serviceRoutes = [
  ['GET', '/services', true, 'none', (ctx) => {
    const status = ctx.query.get('status') ?? 'active';
    const services = ctx.customer.services.filter((s) => status === 'all' || s.status === status);
    return { services: services.map(publicService) };
  }],
  ['GET', '/services/:service/connections', true, 'none', (ctx) => ({
    connections: serviceOf(ctx).connections.map(publicConnection),
  })],
  ['GET', '/services/:service/connections/:connection/config', true, 'none', (ctx) => {
    const service = serviceOf(ctx);
    if (service.status !== 'active') throw new ServiceError(403, 'SERVICE_NOT_ACTIVE', 'The service is not active.');
    const connection = connectionOf(ctx, service);
    if (connection.protocol !== 'wireguard') throw new ServiceError(409, 'CONFIG_NOT_AVAILABLE', 'No configuration for this connection.');
    const location = ctx.query.get('location');
    if (location !== null && location !== String(connection.location?.id)) {
      throw new ServiceError(422, 'LOCATION_MISMATCH', 'That location does not belong to this connection.');
    }
    const wanted = ctx.query.get('tunnel');
    const tunnel = wanted === null ? connection.tunnels[0] : connection.tunnels.find((t) => String(t.id) === wanted);
    if (!tunnel) throw notFound('TUNNEL_NOT_FOUND', 'No such tunnel.');
    const mtu = ctx.query.get('mtu');
    return { config: wireGuardConfig(tunnel, mtu && /^\d+$/.test(mtu) ? Number(mtu) : null) };
  }],
  ['GET', '/services/:service/connections/:connection/subscription', true, 'none', (ctx) => {
    const connection = connectionOf(ctx);
    if (connection.protocol !== 'subscription') throw new ServiceError(409, 'CONFIG_NOT_AVAILABLE', 'Not a subscription.');
    return { nodes: connection.nodes };
  }],
  ['POST', '/services/:service/connections/:connection/test-report', true, 'json', (ctx) => {
    const service = serviceOf(ctx);
    const connection = connectionOf(ctx, service);
    const report = checkTestReport(ctx.body);
    if (!connection.tunnels.some((t) => String(t.id) === report.tunnel_id)) throw notFound('TUNNEL_NOT_FOUND', 'No such tunnel.');
    ctx.customer.testReports.push({ service: service.id, connection: connection.id, ...report, at: new Date().toISOString() });
    return { received: true };
  }],
  ['GET', '/services/:service/transfer/targets', true, 'none', (ctx) =>
    transferTargets(ctx.customer, serviceOf(ctx), { cooldownS: ctx.settings.transferCooldownS })],
  ['POST', '/services/:service/transfer', true, 'json', (ctx) =>
    transfer(ctx.customer, serviceOf(ctx), ctx.body, { cooldownS: ctx.settings.transferCooldownS })],
];
