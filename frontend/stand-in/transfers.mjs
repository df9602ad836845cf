// Moving a service to another of the provider's servers. A service moves at
// most `maxChangesPerMonth` times in a calendar month (UTC) and not again
// while the cooldown after its last move runs. The page reuses a request_key
// when the user retries the same move: a key that already moved the service
// gets that answer again and nothing moves a second time. A refusal is not
// kept under its key, so the same retry succeeds once the reason has passed.
import { requireText } from './accounts.mjs';
import { findServer, locationOf, publicCountries } from './servers.mjs';
import { ServiceError, invalid, notFound } from './service-error.mjs';

export const maxChangesPerMonth = 3;

const sameMonth = (a, b) => a.getUTCFullYear() === b.getUTCFullYear() && a.getUTCMonth() === b.getUTCMonth();
const changesOf = (customer, service) => customer.serverChanges.get(service.id) ?? [];

function changesThisMonth(customer, service, now) {
  return changesOf(customer, service).filter((at) => sameMonth(new Date(at), now)).length;
}

function cooldownUntil(customer, service, cooldownS, now) {
  const last = changesOf(customer, service).at(-1);
  const until = last === undefined ? null : new Date(Date.parse(last) + cooldownS * 1000);
  return until !== null && until > now ? until.toISOString() : null;
}

export function transferTargets(customer, service, { cooldownS, now = new Date() }) {
  const used = changesThisMonth(customer, service, now);
  const reason =
    service.status !== 'active' ? 'The service is not active.' : used >= maxChangesPerMonth ? 'No changes left this month' : '';
  return {
    available: reason === '',
    unavailable_reason: reason,
    max_changes_per_month: maxChangesPerMonth,
    monthly_change_count: used,
    cooldown_until: cooldownUntil(customer, service, cooldownS, now),
    countries: publicCountries(),
  };
}

/** The target server when the service may move there now; else the refusal. */
function checkTransfer(customer, service, target, cooldownS, now) {
  if (service.status !== 'active') throw new ServiceError(403, 'SERVICE_NOT_ACTIVE', 'The service is not active.');
  const found = findServer(target);
  if (!found) throw notFound('SERVER_NOT_FOUND', 'No such server.');
  if (found.server.id === service.location?.id) {
    throw new ServiceError(409, 'TRANSFER_FAILED', 'The service is already on that server.');
  }
  if (!found.server.selectable) throw new ServiceError(409, 'TRANSFER_FAILED', 'That server cannot take the service now.');
  if (changesThisMonth(customer, service, now) >= maxChangesPerMonth) {
    throw new ServiceError(429, 'TRANSFER_LIMIT_EXCEEDED', 'You have used all your server changes this month.');
  }
  const until = cooldownUntil(customer, service, cooldownS, now);
  if (until) {
    throw new ServiceError(429, 'TRANSFER_IN_PROGRESS', 'The last server change is still settling.', { cooldown_until: until });
  }
  return found;
}

function move(customer, service, found, now) {
  const location = locationOf(found);
  service.location = location;
  for (const connection of service.connections) {
    if (connection.protocol === 'wireguard') connection.location = { ...location, online: found.server.online };
  }
  customer.serverChanges.set(service.id, [...changesOf(customer, service), now.toISOString()]);
}

export function transfer(customer, service, body, { cooldownS, now = new Date() }) {
  const key = requireText(body, 'request_key');
  const target = body.target_server_id;
  if (!Number.isInteger(target) && !(typeof target === 'string' && target !== '')) {
    throw invalid('target_server_id is required', { field: 'target_server_id' });
  }
  const earlier = customer.transfers.get(key);
  if (earlier) {
    if (earlier.service !== service.id || String(earlier.target) !== String(target)) {
      throw invalid('request_key was already used for another transfer', { field: 'request_key' });
    }
    return earlier.answer;
  }
  const found = checkTransfer(customer, service, target, cooldownS, now);
  move(customer, service, found, now);
  const answer = { status: 'completed', target_server_id: found.server.id };
  customer.transfers.set(key, { service: service.id, target, answer });
  return answer;
}
