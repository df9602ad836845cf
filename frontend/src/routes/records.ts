import type { SubscriptionEntry } from '../links';
import type { Identifier } from '../settings';

// The account service's records of the route tree. Identifiers are compared
// for equality only, as the service sends them.

export interface ServiceTraffic {
  unlimited: boolean;
  total_bytes: number | null;
  used_bytes: number;
  remaining_bytes: number | null;
}

export interface ServiceLocation {
  id: Identifier;
  country_code: string;
  country_name: string;
  name: string;
}

/** A plan bought on the account (element of the `services` query). */
export interface Service {
  id: Identifier;
  title: string;
  /** "active", "expired", or another value (awaiting provisioning). */
  status: string;
  type_label?: string;
  is_test?: boolean;
  expires_at?: string;
  traffic?: ServiceTraffic;
  location?: ServiceLocation;
  renewal?: { url: string; near_expiry: boolean };
}

export interface Tunnel {
  id: Identifier;
  name: string;
  /** "direct", or anything else for a relay. */
  type: string;
  host: string;
  port: number;
  transport: string;
  description?: string;
}

export interface ConnectionLocation {
  id: Identifier;
  name: string;
  country_code: string;
  country_name: string;
  online?: boolean;
}

/** A server location of a service (element of the `connections` query). */
export interface Connection {
  id: Identifier;
  name: string;
  /** "wireguard", "subscription", or another value the program cannot use. */
  protocol: string;
  available: boolean;
  location: ConnectionLocation | null;
  tunnels: Tunnel[];
  subscription?: { url: string; node_count: number };
}

export interface SubscriptionAnswer {
  nodes?: SubscriptionEntry[];
}

export interface ConfigAnswer {
  config: string;
}

export const isWireGuardUsable = (connection: Connection): boolean =>
  connection.protocol === 'wireguard' &&
  Array.isArray(connection.tunnels) &&
  connection.tunnels.length > 0 &&
  connection.location != null;

export const isSubscriptionUsable = (connection: Connection): boolean =>
  connection.protocol === 'subscription' &&
  typeof connection.subscription?.url === 'string' &&
  connection.subscription.url !== '';

export const isConnectionUsable = (connection: Connection): boolean =>
  isWireGuardUsable(connection) || isSubscriptionUsable(connection);
