import type { Identifier, SplitSettings, XrayMode } from '../settings';
import type { JsonObject } from './json';
import { trimSpace } from './read-link';
import { parseWireGuardUri, writeWgQuick } from './wireguard-link';
import { buildNodeConfig } from './xray-outbound';
import { buildXrayTunnelConfig } from './xray-configs';

/** One entry of a subscription answer. */
export interface SubscriptionEntry {
  id: Identifier;
  name: string;
  protocol: string;
  uri: string;
}

/** One usable node of a subscription, ready for the engine that dials it. */
export type SubscriptionNode =
  | { engine: 'wireguard'; id: Identifier; name: string; protocol: string; configText: string }
  | { engine: 'xray'; id: Identifier; name: string; protocol: string; config: JsonObject };

const dialledByWireGuard = /^(wg|wireguard):/i;

/** The node of a subscription entry; throws `NodeUriError` for a link the program cannot use. */
export function nodeFromEntry(entry: SubscriptionEntry, split: SplitSettings, mode: XrayMode): SubscriptionNode {
  const { id, protocol, uri } = entry;
  const name = entry.name || String(id);
  if (typeof uri === 'string' && dialledByWireGuard.test(trimSpace(uri))) {
    return { engine: 'wireguard', id, name, protocol, configText: writeWgQuick(parseWireGuardUri(uri)) };
  }
  const base = buildNodeConfig(uri, entry.name);
  const remarks = typeof base.remarks === 'string' ? base.remarks.trim() : '';
  return {
    engine: 'xray',
    id,
    name: remarks || name,
    protocol,
    config: buildXrayTunnelConfig(base, { split, mode }),
  };
}
