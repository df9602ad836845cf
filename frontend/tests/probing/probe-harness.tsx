import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import type { ProbeResult } from '../../src/generated/commands';
import { PingProvider, usePing, type RouteScanTarget } from '../../src/probing';
import { SettingsProvider, type Settings } from '../../src/settings';
import { setFakeHandler } from '../../src/shell/browser';
import { failed, ok, signedIn, startFakeService, type Reply, type SeenRequest } from '../api/fake-service';

// The account service and the prober as a route scan meets them: each
// configuration answer and each probe reply is scripted per call.

export type ProbeScript = (args: Record<string, unknown>) => unknown;

export const result = (key: string, scanId: string, fields: Partial<ProbeResult> = {}): ProbeResult => ({
  scanId, key, handshakeMs: 40.4, dataMs: 60.6, rttMs: 60.6, loss: 0, status: 'COMPLETE', ...fields,
});

export const target = (connectionId: string | number, tunnelId: string | number, serviceId: string | number = 5): RouteScanTarget => ({
  serviceId, connectionId, locationId: 3, tunnelId,
});

const configPath = /^\/services\/[^/]+\/connections\/([^/]+)\/config$/;

/** Answers every configuration with a text naming its route, except for the tunnels in `broken`. */
export async function startRouteService(options: { broken?: string[]; report?: (request: SeenRequest) => Reply | Promise<Reply> } = {}) {
  const service = startFakeService((request) => {
    const config = configPath.exec(request.path);
    if (config) {
      const tunnel = request.query.get('tunnel') ?? '';
      if (options.broken?.includes(tunnel)) return failed(404, 'not_found');
      return ok({ config: `[Interface] # ${decodeURIComponent(config[1])}:${tunnel}` });
    }
    if (request.path.endsWith('/test-report')) return options.report?.(request) ?? ok(null);
    return failed(404, 'not_found');
  });
  await signedIn(1);
  return {
    service,
    configRequests: () => service.requests.filter((r) => configPath.test(r.path)),
    reports: () => service.requests.filter((r) => r.path.endsWith('/test-report')),
  };
}

/** A scripted `probe_routes`; the calls' arguments are kept in order. */
export function startProber(script: ProbeScript = () => []) {
  const calls: Record<string, unknown>[] = [];
  let current = script;
  setFakeHandler('probe_routes', (args) => {
    calls.push(args);
    return current(args);
  });
  return {
    calls,
    script(next: ProbeScript) {
      current = next;
    },
    scanIdOf: (call: number) => String(calls[call]?.scanId),
  };
}

export function renderPing(settings: Partial<Settings> = {}) {
  localStorage.setItem('settings', JSON.stringify(settings));
  const wrapper = ({ children }: { children: ReactNode }) => (
    <SettingsProvider>
      <PingProvider>{children}</PingProvider>
    </SettingsProvider>
  );
  return renderHook(() => usePing(), { wrapper });
}

/** Starts a scan inside `act` and keeps its outcome ('done' or the rejection). */
export function startScan(scan: (targets: RouteScanTarget[]) => Promise<void>, targets: RouteScanTarget[]) {
  let outcome: Promise<unknown> = Promise.resolve();
  act(() => {
    outcome = scan(targets).then(() => 'done', (failure: unknown) => ({ failure }));
  });
  return outcome;
}
