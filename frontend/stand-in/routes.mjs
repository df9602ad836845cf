// The account service's endpoints: [method, path pattern, bearer required, body kind, handler].
// A handler gives the envelope's data, or {data, meta} for extra meta, or
// {noContent: true}; it throws a ServiceError for an error answer.
import { requireText } from './accounts.mjs';
import {
  campaigns,
  categories,
  CustomerData,
  initAnswer,
  splitTunnelCatalog,
  testTypes,
  transferCountries,
  wireGuardConfig,
} from './customer-data.mjs';
import { ServiceError, invalid, notFound } from './service-error.mjs';

const withMeta = (data, meta) => ({ withMeta: true, data, meta });

function signedInAnswer(ctx, user) {
  return ctx.accounts.issue(user);
}

// device_id, platform and app_version of the sign-in bodies match the request's headers.
function checkDevice(ctx) {
  const { body, headers } = ctx;
  if (body.device_id !== headers['x-device-id']) throw invalid('device_id must be the X-Device-Id', { field: 'device_id' });
  if (body.platform !== headers['x-app-platform']) throw invalid('platform must be the X-App-Platform', { field: 'platform' });
  if (body.app_version !== headers['x-app-version']) throw invalid('app_version must be the X-App-Version', { field: 'app_version' });
}

function serviceOf(ctx) {
  const service = ctx.customer.services.find((s) => String(s.id) === ctx.params.service);
  if (!service) throw notFound('SERVICE_NOT_FOUND', 'No such service.');
  return service;
}

function connectionOf(ctx) {
  const connection = serviceOf(ctx).connections.find((c) => String(c.id) === ctx.params.connection);
  if (!connection) throw notFound('CONNECTION_NOT_FOUND', 'No such connection.');
  return connection;
}

const publicService = ({ connections: _, ...service }) => service;
const publicConnection = ({ nodes: _, ...connection }) => connection;

function ticketOf(ctx) {
  const ticket = ctx.customer.tickets.find((t) => String(t.id) === ctx.params.ticket);
  if (!ticket) throw notFound('TICKET_NOT_FOUND', 'No such ticket.');
  return ticket;
}

const attachmentUrl = (ctx, ticket, index) => `${ctx.base}/tickets/${ticket.id}/attachments/${index}`;

function ticketDetail(ctx, ticket) {
  return {
    id: ticket.id,
    title: ticket.title,
    status: ticket.status,
    status_label: ticket.status_label,
    priority: ticket.priority,
    priority_label: ticket.priority_label,
    category: ticket.category,
    message: ticket.message,
    created_at: ticket.created_at,
    attachment_url: ticket.attachment ? attachmentUrl(ctx, ticket, 0) : null,
    comments: ticket.comments.map((c, i) => ({
      id: c.id,
      comment: c.comment,
      from_admin: c.from_admin,
      created_at: c.created_at,
      attachment_url: c.attachment ? attachmentUrl(ctx, ticket, i + 1) : null,
    })),
  };
}

async function attachmentOf(file) {
  if (!file || typeof file === 'string') return null;
  const name = file.name ?? 'file';
  if (!/\.(jpe?g|png|webp|pdf)$/i.test(name)) throw invalid('the attachment must be an image or a PDF', { field: 'image' });
  const bytes = Buffer.from(await file.arrayBuffer());
  if (bytes.length > 4 * 1024 * 1024) throw invalid('the attachment is larger than 4 MiB', { field: 'image' });
  return { name, contentType: file.type || 'application/octet-stream', bytes };
}

function formText(form, field, min = 1) {
  const value = form.get(field);
  if (typeof value !== 'string' || value.trim().length < min) throw invalid(`${field} is required`, { field });
  return value.trim();
}

export const routes = [
  ['GET', '/init', false, 'none', () => initAnswer],

  ['POST', '/auth/login', false, 'json', (ctx) => {
    checkDevice(ctx);
    const user = ctx.accounts.userOf(requireText(ctx.body, 'mobile').trim());
    if (ctx.body.password === undefined) {
      return { otp_required: true, ...ctx.accounts.challenge('login', user.mobile, { password_set: user.password !== null }) };
    }
    if (user.password === null || ctx.body.password !== user.password) {
      throw new ServiceError(401, 'AUTH_INVALID_CREDENTIALS', 'That mobile number or password is not correct.');
    }
    return { otp_required: false, ...signedInAnswer(ctx, user) };
  }],
  ['POST', '/auth/otp/resend', false, 'json', (ctx) => ctx.accounts.resend(requireText(ctx.body, 'login_challenge'))],
  ['POST', '/auth/otp/verify', false, 'json', (ctx) => {
    checkDevice(ctx);
    const challenge = ctx.accounts.redeem('login', requireText(ctx.body, 'login_challenge'), ctx.body.code);
    return signedInAnswer(ctx, ctx.accounts.userOf(challenge.mobile));
  }],
  ['POST', '/auth/register/start', false, 'json', (ctx) => {
    const mobile = requireText(ctx.body, 'mobile').trim();
    if (ctx.accounts.users.has(mobile)) {
      throw new ServiceError(409, 'AUTH_ACCOUNT_EXISTS', 'An account already exists for that number.');
    }
    return ctx.accounts.challenge('register', mobile);
  }],
  ['POST', '/auth/register/verify', false, 'json', (ctx) => {
    checkDevice(ctx);
    const challenge = ctx.accounts.redeem('register', requireText(ctx.body, 'register_challenge'), ctx.body.code);
    const password = typeof ctx.body.password === 'string' && ctx.body.password !== '' ? ctx.body.password : null;
    const user = ctx.accounts.add(challenge.mobile, password);
    ctx.customers.set(user.id, new CustomerData(false));
    return signedInAnswer(ctx, user);
  }],
  ['POST', '/auth/password/forgot', false, 'json', (ctx) =>
    ctx.accounts.challenge('reset', ctx.accounts.userOf(requireText(ctx.body, 'mobile').trim()).mobile)],
  ['POST', '/auth/password/reset', false, 'json', (ctx) => {
    checkDevice(ctx);
    const password = requireText(ctx.body, 'new_password');
    if (password.length < 6) throw invalid('new_password needs at least 6 characters', { field: 'new_password' });
    const challenge = ctx.accounts.redeem('reset', requireText(ctx.body, 'password_reset_challenge'), ctx.body.code);
    const user = ctx.accounts.userOf(challenge.mobile);
    user.password = password;
    return signedInAnswer(ctx, user);
  }],
  ['POST', '/auth/refresh', false, 'json', (ctx) => ctx.accounts.rotate(ctx.body.refresh_token)],
  ['POST', '/auth/logout', true, 'none', (ctx) => {
    ctx.accounts.endFamily(ctx.grant.family);
    return null;
  }],

  ['GET', '/profile', true, 'none', (ctx) => {
    const user = ctx.grant.user;
    return { mobile: user.mobile, name: user.name, status: user.status, created_at: user.created_at, password_set: user.password !== null };
  }],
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
    const connection = connectionOf(ctx);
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
    connectionOf(ctx);
    for (const field of ['dns_ms', 'handshake_ms', 'rtt_ms']) {
      const value = ctx.body[field];
      if (value !== null && !Number.isInteger(value)) throw invalid(`${field} must be a whole number or null`, { field });
    }
    ctx.customer.testReports.push({ service: ctx.params.service, connection: ctx.params.connection, ...ctx.body });
    return { received: true };
  }],
  ['GET', '/services/:service/transfer/targets', true, 'none', (ctx) => {
    serviceOf(ctx);
    const max = 3;
    return {
      available: ctx.customer.monthlyChanges < max,
      unavailable_reason: ctx.customer.monthlyChanges < max ? '' : 'No changes left this month',
      max_changes_per_month: max,
      monthly_change_count: ctx.customer.monthlyChanges,
      countries: transferCountries,
    };
  }],
  ['POST', '/services/:service/transfer', true, 'json', (ctx) => {
    serviceOf(ctx);
    const key = requireText(ctx.body, 'request_key');
    if (ctx.customer.transfers.has(key)) return ctx.customer.transfers.get(key);
    const server = transferCountries.flatMap((c) => c.servers).find((s) => s.id === ctx.body.target_server_id);
    if (!server || !server.selectable) throw notFound('SERVER_NOT_FOUND', 'No such server.');
    if (ctx.customer.monthlyChanges >= 3) {
      throw new ServiceError(429, 'TRANSFER_LIMIT_EXCEEDED', 'You have used all your server changes this month.');
    }
    ctx.customer.monthlyChanges += 1;
    const answer = { status: 'completed', target_server_id: server.id };
    ctx.customer.transfers.set(key, answer);
    return answer;
  }],

  ['GET', '/migration', true, 'none', (ctx) => ({
    eligible_services: [],
    eligible_campaigns: campaigns.filter((c) => !ctx.customer.claimed.has(c.campaign_id)),
  })],
  ['POST', '/migration/claim', true, 'json', (ctx) => {
    const campaign = campaigns.find((c) => c.campaign_id === ctx.body.campaign_id);
    if (!campaign) throw notFound('MIGRATION_CAMPAIGN_NOT_FOUND', 'That offer is no longer available.');
    if (ctx.customer.claimed.has(campaign.campaign_id)) {
      throw new ServiceError(409, 'MIGRATION_CLAIM_FAILED', 'That offer was already claimed.');
    }
    ctx.customer.claimed.add(campaign.campaign_id);
    return { granted_days: campaign.offer.days, granted_gb: campaign.offer.granted_gb };
  }],
  ['GET', '/test-config', true, 'none', (ctx) => ({
    enabled: true,
    types: testTypes.map((t) => ({ ...t, remaining: ctx.customer.testsLeft })),
  })],
  ['POST', '/test-config', true, 'json', (ctx) => {
    if (!testTypes.some((t) => t.create_type === ctx.body.type) || ctx.customer.testsLeft < 1) {
      throw new ServiceError(409, 'TEST_CONFIG_FAILED', 'That test service could not be created.');
    }
    ctx.customer.testsLeft -= 1;
    const service = {
      id: 900 + ctx.customer.services.length,
      title: 'Free test',
      status: 'active',
      is_test: true,
      expires_at: new Date(Date.now() + 86_400_000).toISOString(),
      connections: [],
    };
    ctx.customer.services.push(service);
    return withMeta({ service: publicService(service) }, { first_login_gift: { title: 'Welcome', message: 'Enjoy a day on us.' } });
  }],

  ['GET', '/tickets', true, 'none', (ctx) => ({
    tickets: ctx.customer.tickets.map((t) => ({
      id: t.id,
      title: t.title,
      status: t.status,
      status_label: t.status_label,
      priority: t.priority,
      priority_label: t.priority_label,
      category: t.category,
      updated_at: t.updated_at,
      has_attachment: Boolean(t.attachment) || t.comments.some((c) => c.attachment),
    })),
  })],
  ['GET', '/tickets/summary', true, 'none', (ctx) => ({
    open_count: ctx.customer.tickets.filter((t) => t.status !== 'Closed').length,
  })],
  ['GET', '/tickets/categories', true, 'none', () => ({ categories })],
  ['GET', '/tickets/:ticket', true, 'none', (ctx) => ticketDetail(ctx, ticketOf(ctx))],
  ['POST', '/tickets', true, 'form', async (ctx) => {
    const category = categories.find((c) => String(c.id) === formText(ctx.form, 'category_id'));
    if (!category) throw invalid('category_id is not a category', { field: 'category_id' });
    const priority = formText(ctx.form, 'priority');
    if (!['low', 'medium', 'high'].includes(priority)) throw invalid('priority is not known', { field: 'priority' });
    const now = new Date().toISOString();
    const ticket = {
      id: ctx.customer.nextTicketId++,
      title: formText(ctx.form, 'title'),
      status: 'Open',
      status_label: 'Open',
      priority,
      priority_label: priority,
      category,
      message: formText(ctx.form, 'message', 10),
      created_at: now,
      updated_at: now,
      attachment: await attachmentOf(ctx.form.get('image')),
      comments: [],
    };
    ctx.customer.tickets.unshift(ticket);
    return ticketDetail(ctx, ticket);
  }],
  ['POST', '/tickets/:ticket/comments', true, 'form', async (ctx) => {
    const ticket = ticketOf(ctx);
    if (ticket.status === 'Closed') throw new ServiceError(409, 'TICKET_CLOSED', 'This ticket is closed.');
    ticket.comments.push({
      id: ticket.comments.length + 1,
      comment: formText(ctx.form, 'comment', 3),
      from_admin: false,
      created_at: new Date().toISOString(),
      attachment: await attachmentOf(ctx.form.get('image')),
    });
    ticket.status = 'Customer_Reply';
    ticket.status_label = 'With support';
    ticket.updated_at = new Date().toISOString();
    return ticketDetail(ctx, ticket);
  }],
  // Attachment downloads answer the file itself, not an envelope.
  ['GET', '/tickets/:ticket/attachments/:index', true, 'none', (ctx) => {
    const ticket = ticketOf(ctx);
    const index = Number(ctx.params.index);
    const file = index === 0 ? ticket.attachment : ticket.comments[index - 1]?.attachment;
    if (!file) throw notFound('ATTACHMENT_NOT_FOUND', 'That attachment is not available.');
    return { file };
  }],

  ['GET', '/apps/split-tunnel', false, 'none', () => splitTunnelCatalog],
];
