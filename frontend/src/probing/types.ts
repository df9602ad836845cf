import type { ProbeResult } from '../generated/commands';
import type { SubscriptionNode } from '../links';
import type { Identifier } from '../settings';

export type { ProbeResult } from '../generated/commands';

/** The outcome the back end gives one probed route; only COMPLETE means traffic passed. */
export type ProbeStatus = ProbeResult['status'];

/** One WireGuard tunnel of a connection to measure. */
export interface RouteScanTarget {
  serviceId: Identifier;
  connectionId: Identifier;
  /** The connection's location id, sent with the configuration request. */
  locationId: Identifier | null;
  tunnelId: Identifier;
}

/**
 * The latest result per route probe key (`routeProbeKey`). A plain object so
 * screens can read `results[key]`; a key never measured reads as undefined.
 * A new object is made on every change, so it can be used as a dependency.
 */
export type RouteResults = Readonly<Record<string, ProbeResult | undefined>>;

/** How one subscription node measured; `reason` is short text shown as is. */
export type NodeResult =
  | { state: 'testing' }
  | { state: 'ok'; ms: number }
  | { state: 'failed'; reason: string };

export interface PingContextValue {
  results: RouteResults;
  /** True while the latest route scan runs. */
  scanning: boolean;
  /** Completes when the scan has ended; rejects when the back end refused the probe. */
  scan(targets: RouteScanTarget[]): Promise<void>;
}

export interface NodeProbe {
  /** By node id (as text, the way object keys are); emptied when a scan starts. */
  results: Record<string, NodeResult>;
  scanning: boolean;
  scan(nodes: readonly SubscriptionNode[]): Promise<void>;
  /** The running scan takes no further nodes; measurements under way still end, their results dropped. */
  stop(): void;
}
