import { getConnectionConfig } from '../api';
import { commandClient, type JunkConfig } from '../generated/commands';
import { httpProxyAddress, tunInterface } from '../links';
import type { Settings } from '../settings';
import type { ConnectRequest } from './types';

export type BringUp =
  | { outcome: 'up'; address: string }
  /** Overtaken; `started` when the engine came up anyway and is now nobody's. */
  | { outcome: 'overtaken'; started: boolean };

/** The junk-packet settings sent with a route, each value left out when unset. */
export function junkOf(settings: Settings): JunkConfig {
  const junk: JunkConfig = { enabled: settings.junkEnabled };
  const values = { jc: settings.junkJc, jmin: settings.junkJmin, jmax: settings.junkJmax, jd: settings.junkJd };
  for (const [key, value] of Object.entries(values)) {
    if (value != null) junk[key as keyof typeof values] = value;
  }
  return junk;
}

async function fetchConfigText(request: Extract<ConnectRequest, { kind: 'wireguard' }>, settings: Settings) {
  const { service, connection, tunnel } = request;
  const answer = await getConnectionConfig(service.id, connection.id, {
    location: connection.location?.id,
    tunnel: tunnel.id,
    mtu: settings.mtu,
  });
  const config = (answer as { config?: unknown } | null)?.config;
  if (typeof config !== 'string') throw new Error('the configuration answer holds no configuration text');
  return config;
}

/** Starts the engine for the route; `isCurrent` says whether the attempt still counts. */
export async function bringUp(request: ConnectRequest, settings: Settings, isCurrent: () => boolean): Promise<BringUp> {
  const tunnelArgs = { split: settings.split, mode: settings.tunnelMode, killSwitch: settings.killSwitch };
  if (request.kind === 'wireguard') {
    const configText = await fetchConfigText(request, settings);
    if (!isCurrent()) return { outcome: 'overtaken', started: false };
    const address = await commandClient.connect({ configText, junk: junkOf(settings), ...tunnelArgs });
    return isCurrent() ? { outcome: 'up', address } : { outcome: 'overtaken', started: true };
  }
  const { node } = request;
  if (node.engine === 'wireguard') {
    const address = await commandClient.connect({ configText: node.configText, junk: { enabled: false }, ...tunnelArgs });
    return isCurrent() ? { outcome: 'up', address } : { outcome: 'overtaken', started: true };
  }
  const proxyAddress = settings.xrayMode === 'proxy' ? httpProxyAddress : null;
  await commandClient.xrayStart({ configJson: JSON.stringify(node.config), proxyAddress });
  if (!isCurrent()) return { outcome: 'overtaken', started: true };
  return { outcome: 'up', address: proxyAddress ?? tunInterface.shownAddress };
}
