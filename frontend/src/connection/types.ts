import type { TunnelStats } from '../generated/commands';
import type { MessageKey } from '../i18n/en';
import type { SubscriptionNode } from '../links';
import type { Connection, Service, Tunnel } from '../routes';
import type { Identifier } from '../settings';

export type ConnectionState = 'idle' | 'connecting' | 'connected' | 'disconnecting';

/** The engine that carries a connection: the tunnel SDK or the Xray core. */
export type Engine = 'wireguard' | 'subscription';

export interface WireGuardRoute {
  kind: 'wireguard';
  serviceId: Identifier;
  serviceTitle: string;
  connectionId: Identifier;
  connectionName: string;
  locationId: Identifier | null;
  locationName: string;
  countryCode: string | null;
  tunnelId: Identifier;
  tunnelName: string;
}

export interface SubscriptionRoute {
  kind: 'subscription';
  serviceId: Identifier;
  serviceTitle: string;
  connectionId: Identifier;
  connectionName: string;
  nodeId: Identifier;
  nodeName: string;
}

/** The route of a connection as the user chose it. */
export type ConnectionRoute = WireGuardRoute | SubscriptionRoute;

export type ConnectRequest =
  | { kind: 'wireguard'; service: Service; connection: Connection; tunnel: Tunnel }
  | { kind: 'subscription'; service: Service; connection: Connection; node: SubscriptionNode };

export interface TrafficSample {
  /** Milliseconds since the epoch. */
  timestamp: number;
  /** Bytes per second. */
  download: number;
  upload: number;
}

export interface TrafficRate {
  download: number;
  upload: number;
}

/** What the page shows of the connection. */
export interface ConnectionSnapshot {
  status: ConnectionState;
  route: ConnectionRoute | null;
  connectedSince: number | null;
  address: string | null;
  stats: TunnelStats | null;
  trafficRate: TrafficRate;
  trafficHistory: TrafficSample[];
  error: MessageKey | null;
}

export interface ConnectionControls {
  /** Completes when connected, rejects when the attempt failed; an attempt overtaken by another action completes quietly. */
  connect(request: ConnectRequest): Promise<void>;
  /** Completes when the connection is down. */
  disconnect(): Promise<void>;
}

export type ConnectionContextValue = ConnectionSnapshot & ConnectionControls;
