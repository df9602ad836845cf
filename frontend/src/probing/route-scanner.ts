import { getConnectionConfig, sendTestReport } from '../api';
import { junkOf } from '../connection/bring-up';
import { commandClient, type ProbeResult, type ProbeTarget } from '../generated/commands';
import type { Settings } from '../settings';
import { probeReportResult } from './report-result';
import { routeProbeKey } from './route-key';
import type { RouteResults, RouteScanTarget } from './types';

export interface RouteScanSnapshot {
  results: RouteResults;
  scanning: boolean;
}

interface MeasuredRoute {
  target: RouteScanTarget;
  key: string;
}

async function fetchConfigText({ serviceId, connectionId, locationId, tunnelId }: RouteScanTarget, mtu: number) {
  const answer = await getConnectionConfig(serviceId, connectionId, {
    location: locationId ?? undefined,
    tunnel: tunnelId,
    mtu,
  });
  const config = (answer as { config?: unknown } | null)?.config;
  if (typeof config !== 'string') throw new Error('the configuration answer holds no configuration text');
  return config;
}

/** Fetches every target's configuration at once; a target whose fetch fails is left out. */
async function probeTargets(routes: MeasuredRoute[], mtu: number): Promise<ProbeTarget[]> {
  const fetched = await Promise.allSettled(routes.map(({ target }) => fetchConfigText(target, mtu)));
  return fetched.flatMap((outcome, index) =>
    outcome.status === 'fulfilled' ? [{ key: routes[index].key, configText: outcome.value }] : [],
  );
}

function reportResult(route: MeasuredRoute, result: ProbeResult): void {
  const { serviceId, connectionId, tunnelId } = route.target;
  sendTestReport(serviceId, connectionId, {
    tunnel_id: String(tunnelId),
    result: probeReportResult(result.status),
    handshake_ms: result.handshakeMs,
    rtt_ms: result.rttMs,
    dns_ms: null,
  }).catch(() => {
    // The account service only collects these; a lost report changes nothing here.
  });
}

/**
 * Measures the WireGuard routes of the account and keeps the latest result
 * per route for as long as the page lives. Only the current scan may change
 * anything: a newer scan makes an older one's events, reply and reports void.
 */
export class RouteScanner {
  /** Set by the provider before any handler can start a scan. */
  settings: Settings | undefined;

  private snapshot: RouteScanSnapshot = { results: {}, scanning: false };
  private currentScanId: string | null = null;
  private readonly listeners = new Set<() => void>();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): RouteScanSnapshot => this.snapshot;

  /** A "probe-result" event; only the current scan's count, and before the first scan none does. */
  receive = (result: ProbeResult): void => {
    if (this.currentScanId !== null && result.scanId === this.currentScanId) this.store([result]);
  };

  scan = async (targets: readonly RouteScanTarget[]): Promise<void> => {
    if (targets.length === 0) return;
    const scanId = crypto.randomUUID();
    this.currentScanId = scanId;
    this.publish({ scanning: true });
    const isCurrent = () => this.currentScanId === scanId;
    try {
      const settings = this.currentSettings();
      // The ids for a report come from the target as the caller gave them,
      // never from the key's text: ids may be text and may hold ":".
      const routes = new Map<string, MeasuredRoute>();
      for (const target of targets) {
        const key = routeProbeKey(target.connectionId, target.tunnelId);
        routes.set(key, { target, key });
      }
      const probeList = await probeTargets([...routes.values()], settings.mtu);
      if (!isCurrent() || probeList.length === 0) return;
      const reply = await commandClient.probeRoutes({ targets: probeList, junk: junkOf(settings), scanId });
      if (!isCurrent()) return;
      this.store(reply);
      for (const result of reply) {
        const route = routes.get(result.key);
        if (route) reportResult(route, result);
      }
    } finally {
      if (isCurrent()) this.publish({ scanning: false });
    }
  };

  /** The account ended: its results go, and a scan still running counts no more. */
  forget = (): void => {
    this.currentScanId = null;
    this.publish({ results: {}, scanning: false });
  };

  private currentSettings(): Settings {
    if (!this.settings) throw new Error('route scan started before the settings were known');
    return this.settings;
  }

  private store(results: readonly ProbeResult[]): void {
    const next = { ...this.snapshot.results };
    for (const result of results) next[result.key] = result;
    this.publish({ results: next });
  }

  private publish(change: Partial<RouteScanSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of this.listeners) listener();
  }
}
