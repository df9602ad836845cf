import { appVersion } from '../app-version';
import { BrandConfig } from '../brand/brand';
import { isRecord } from '../util/is-record';
import { apiRequest, apiRequestWithMeta } from './request';
import { ensureDeviceId } from './session';

// One function per endpoint of the account service. The answers' fields are
// read by the screens that use them.

type Id = string | number;

/** The answer when it is a list, else its `field` when that is a list, else an empty list. */
export function listOf<T = unknown>(answer: unknown, field: string): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const value = isRecord(answer) ? answer[field] : undefined;
  if (Array.isArray(value)) return value as T[];
  console.warn(`api: expected a list in \`${field}\``, value);
  return [];
}

/** Only the entries that were given. */
function given(fields: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined && value !== null));
}

async function deviceFields() {
  return { device_id: await ensureDeviceId(), platform: BrandConfig.api.platform, app_version: appVersion };
}

const post = (path: string, body: unknown, auth: boolean) => apiRequest(path, { method: 'POST', body, auth });

export const getInit = (signal?: AbortSignal) => apiRequest('/init', { auth: false, signal });

export async function login(args: { mobile: string; password?: string }) {
  const password = args.password ? { password: args.password } : {};
  return post('/auth/login', { mobile: args.mobile, ...password, ...(await deviceFields()) }, false);
}

export const resendOtp = (loginChallenge: string) =>
  post('/auth/otp/resend', { login_challenge: loginChallenge }, false);

export async function verifyOtp(args: { loginChallenge: string; code: string }) {
  return post(
    '/auth/otp/verify',
    { login_challenge: args.loginChallenge, code: args.code, ...(await deviceFields()) },
    false,
  );
}

export const registerStart = (mobile: string) => post('/auth/register/start', { mobile }, false);

export async function registerVerify(args: { registerChallenge: string; code: string; password?: string }) {
  const password = args.password ? { password: args.password } : {};
  return post(
    '/auth/register/verify',
    { register_challenge: args.registerChallenge, code: args.code, ...password, ...(await deviceFields()) },
    false,
  );
}

export const forgotPassword = (mobile: string) => post('/auth/password/forgot', { mobile }, false);

export async function resetPassword(args: { passwordResetChallenge: string; code: string; newPassword: string }) {
  return post(
    '/auth/password/reset',
    {
      password_reset_challenge: args.passwordResetChallenge,
      code: args.code,
      new_password: args.newPassword,
      ...(await deviceFields()),
    },
    false,
  );
}

export const logout = () => apiRequest('/auth/logout', { method: 'POST' });

export const getProfile = (signal?: AbortSignal) => apiRequest('/profile', { signal });

export async function getServices(status = 'active', signal?: AbortSignal) {
  return listOf(await apiRequest('/services', { query: { status }, signal }), 'services');
}

const connectionPath = (serviceId: Id, connectionId: Id) => `/services/${serviceId}/connections/${connectionId}`;

export async function getConnections(serviceId: Id, signal?: AbortSignal) {
  return listOf(await apiRequest(`/services/${serviceId}/connections`, { signal }), 'connections');
}

export const getConnectionConfig = (
  serviceId: Id,
  connectionId: Id,
  query: { location?: Id; tunnel?: Id; mtu?: number },
  signal?: AbortSignal,
) => apiRequest(`${connectionPath(serviceId, connectionId)}/config`, { query, signal });

export const getSubscription = (serviceId: Id, connectionId: Id, signal?: AbortSignal) =>
  apiRequest(`${connectionPath(serviceId, connectionId)}/subscription`, { signal });

const wholeMs = (value: number | null | undefined) =>
  typeof value === 'number' && Number.isFinite(value) ? Math.round(value) : null;

export const sendTestReport = (
  serviceId: Id,
  connectionId: Id,
  report: { tunnel_id: Id; result: string; dns_ms?: number | null; handshake_ms?: number | null; rtt_ms?: number | null },
) =>
  post(
    `${connectionPath(serviceId, connectionId)}/test-report`,
    {
      tunnel_id: report.tunnel_id,
      result: report.result,
      dns_ms: wholeMs(report.dns_ms),
      handshake_ms: wholeMs(report.handshake_ms),
      rtt_ms: wholeMs(report.rtt_ms),
    },
    true,
  );

export const getTransferTargets = (serviceId: Id, signal?: AbortSignal) =>
  apiRequest(`/services/${serviceId}/transfer/targets`, { signal });

export const requestTransfer = (serviceId: Id, body: { target_server_id: Id; request_key: string }) =>
  post(`/services/${serviceId}/transfer`, body, true);

export async function getMigration(signal?: AbortSignal) {
  const answer = await apiRequest('/migration', { signal });
  return {
    eligible_services: listOf(answer, 'eligible_services'),
    eligible_campaigns: listOf(answer, 'eligible_campaigns'),
  };
}

export const claimMigration = (claim: {
  campaign_id: Id;
  user_service_id?: Id | null;
  target_user_service_id?: Id | null;
  service_type?: string | null;
}) => post('/migration/claim', given(claim), true);

export async function getTestConfig(signal?: AbortSignal) {
  const answer = await apiRequest('/test-config', { signal });
  return { enabled: !(isRecord(answer) && answer.enabled === false), types: listOf(answer, 'types') };
}

export async function createTestConfig(type: string) {
  const { data, meta } = await apiRequestWithMeta('/test-config', { method: 'POST', body: { type } });
  return {
    service: isRecord(data) && data.service !== undefined ? data.service : data,
    gift: isRecord(meta.first_login_gift) ? meta.first_login_gift : null,
  };
}

export async function getTickets(signal?: AbortSignal) {
  return listOf(await apiRequest('/tickets', { signal }), 'tickets');
}

export async function getTicketSummary(signal?: AbortSignal): Promise<number> {
  const answer = await apiRequest('/tickets/summary', { signal });
  return isRecord(answer) && typeof answer.open_count === 'number' ? answer.open_count : 0;
}

export async function getTicketCategories(signal?: AbortSignal) {
  return listOf(await apiRequest('/tickets/categories', { signal }), 'categories');
}

const ticketPath = (id: Id) => `/tickets/${encodeURIComponent(String(id))}`;

export const getTicket = (id: Id, signal?: AbortSignal) => apiRequest(ticketPath(id), { signal });

function form(fields: Record<string, string>, image: File | undefined): FormData {
  const body = new FormData();
  for (const [name, value] of Object.entries(fields)) body.append(name, value);
  if (image) body.append('image', image, image.name);
  return body;
}

export const createTicket = (ticket: {
  title: string;
  categoryId: Id;
  priority: string;
  message: string;
  image?: File;
}) =>
  post(
    '/tickets',
    form(
      { title: ticket.title, category_id: String(ticket.categoryId), priority: ticket.priority, message: ticket.message },
      ticket.image,
    ),
    true,
  );

export const addTicketComment = (id: Id, reply: { comment: string; image?: File }) =>
  post(`${ticketPath(id)}/comments`, form({ comment: reply.comment }, reply.image), true);

export async function getSplitTunnelCatalog(signal?: AbortSignal) {
  const answer = await apiRequest('/apps/split-tunnel', { auth: false, signal });
  const fields = isRecord(answer) ? answer : {};
  return {
    disclaimer: fields.disclaimer ?? null,
    categories: Array.isArray(fields.categories) ? (fields.categories as unknown[]) : [],
  };
}
