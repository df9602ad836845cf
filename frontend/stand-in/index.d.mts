// Types of the stand-in for the page's TypeScript tests.

export interface StandInRequest {
  at: string;
  base: number;
  method: string;
  path: string;
  query: string;
  requestId: string;
  headers: { accept: string | null; platform: string | null; version: string | null; deviceId: string | null; contentType: string | null };
  bearer: 'present' | 'absent';
  auth: { user: string; family: string; generation: number } | null;
  /** The generation of the access token the request carried, expired or not. */
  carried: number | null;
  status: number | null;
  code?: string | null;
}

export interface StandInFault {
  kind: 'hang' | 'drop' | 'status';
  base?: number;
  method?: string;
  path?: string;
  status?: number;
  code?: string;
  text?: string;
  times?: number;
}

/** One tunnel of every WireGuard connection; with `publicKey`, a real peer that accepts the client key and address. */
export interface StandInWireGuardPeer {
  name: string;
  type: 'direct' | 'relay';
  host: string;
  port: number;
  transport?: string;
  description?: string;
  publicKey?: string;
  clientPrivateKey?: string;
  clientAddress?: string;
}

export interface StandInTestReport {
  service: number;
  connection: number;
  tunnel_id: string;
  result: 'ok' | 'dns_fail' | 'timeout';
  handshake_ms: number | null;
  rtt_ms: number | null;
  dns_ms: number | null;
  /** When it was received (ISO 8601). */
  at: string;
}

/** A service as the stand-in keeps it: the fields the service answers with, and its connections. */
export interface StandInService {
  id: number;
  title: string;
  status: string;
  type_label?: string;
  is_test?: boolean;
  expires_at?: string;
  traffic?: { unlimited: boolean; total_bytes: number | null; used_bytes: number; remaining_bytes: number | null };
  renewal?: { url: string; near_expiry: boolean };
  connections: unknown[];
}

/** A release the stand-in's hosts offer; see update-files.mjs. */
export interface StandInRelease {
  version: string;
  notes?: string;
  signedBy?: 'release' | 'stranger';
  changedAfterSigning?: boolean;
  onlyBase?: number;
  slow?: boolean;
}

export interface StandInUpdates {
  /** Base64 of the minisign public-key file the program must trust. */
  readonly publicKey: string;
  /** "https://host:port/files/app/latest.json" of every base, in order. */
  readonly endpoints: string[];
  requests: { base: number; path: string }[];
  offer(release: StandInRelease | null): void;
}

export interface StandIn {
  baseUrls: string[];
  caFile: string;
  /** The connectivity check ("https://host:port/generate_204", answered 204) that node measurements may fetch. */
  checkUrl: string;
  updates: StandInUpdates;
  accounts: { expireAccessTokens(): void; add(mobile: string, password: string | null, name?: string | null): unknown };
  /** The data of the customer with this mobile number; a test may give it services. */
  customerOf(mobile: string): { services: StandInService[] };
  requests: StandInRequest[];
  fault(rule: StandInFault): void;
  clearFaults(): void;
  closeBase(index: number): Promise<void>;
  openBase(index: number): Promise<number>;
  /** Every route test report received, oldest first. */
  testReports(): StandInTestReport[];
  /** Closes the ports and, with a data folder, writes the state a last time. */
  stop(): Promise<void>;
}

export function startStandIn(options?: {
  ports?: number[];
  host?: string;
  accessTtlS?: number;
  closed?: number[];
  logFile?: string;
  /** Keeps the state and the certificates here across restarts; without it all is fresh and in memory. */
  dataDir?: string;
  /** Host names the server certificate holds besides 127.0.0.1 and localhost. */
  names?: string[];
  /**
   * The tunnels of every WireGuard connection (the demo's 201 and those of new test services), in order; each
   * connection's have ids no other tunnel of the customer's has (the demo's 201: 301, 302, …).
   */
  wireGuardPeers?: StandInWireGuardPeer[];
  /** Seconds a moved service waits before it may move again; default 60, 0 for none. */
  transferCooldownS?: number;
}): Promise<StandIn>;

export const demoAccount: { mobile: string; password: string; name: string };
export const demoCode: string;
