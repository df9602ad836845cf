// Applying what an offer or a free test gives to a customer's services: days
// added, traffic added, a plan moved and running again, a new trial or test
// service. Each returns the service it changed or made.
import { gib, testLength } from './offer-catalog.mjs';
import { findServer, locationOf } from './servers.mjs';

const day = 86_400_000;
const firstMadeId = 900;

/** Adds `days` to a service's end, counting from now for one that has already ended. */
export function addDays(service, days) {
  const end = Date.parse(service.expires_at ?? '');
  const from = Number.isFinite(end) && end > Date.now() ? end : Date.now();
  service.expires_at = new Date(from + days * day).toISOString();
  return service;
}

/** Adds `gb` to a limited service's traffic; unlimited traffic stays as it is. */
export function addTraffic(service, gb) {
  const traffic = service.traffic;
  if (traffic && !traffic.unlimited && typeof traffic.total_bytes === 'number') {
    traffic.total_bytes += gb * gib;
    traffic.remaining_bytes = Math.max(0, traffic.total_bytes - traffic.used_bytes);
  }
  return service;
}

/** A plan moved to a newer server runs again for `days` from now. */
export function moveAndRenew(service, days) {
  service.status = 'active';
  service.expires_at = new Date(Date.now() + days * day).toISOString();
  return service;
}

function nextServiceId(customer) {
  return Math.max(firstMadeId - 1, ...customer.services.map((s) => (Number.isInteger(s.id) ? s.id : 0))) + 1;
}

/**
 * A new active service that is a test or a trial, limited in days and
 * traffic, with a WireGuard connection through the same peers as a paid
 * service's, under tunnel ids of its own, so that it can be connected at once.
 */
export function addMadeService(customer, { title, typeLabel, days, bytes }) {
  const id = nextServiceId(customer);
  const location = locationOf(findServer(1));
  const service = {
    id,
    title,
    type_label: typeLabel,
    status: 'active',
    is_test: true,
    expires_at: new Date(Date.now() + days * day).toISOString(),
    traffic: { unlimited: false, total_bytes: bytes, used_bytes: 0, remaining_bytes: bytes },
    location,
    connections: [
      {
        id: id * 10 + 1,
        name: location.name,
        protocol: 'wireguard',
        available: true,
        location: { ...location, online: true },
        tunnels: customer.tunnelsFor(),
        subscription: null,
      },
    ],
  };
  customer.services.push(service);
  return service;
}

export const addTestService = (customer, type) =>
  addMadeService(customer, { title: 'Free test', typeLabel: type.typeLabel, days: testLength.ms / day, bytes: testLength.bytes });
