export { NodeUriError } from './node-uri-error';
export type { JsonObject, JsonValue } from './json';
export { parseWireGuardUri, writeWgQuick, type WireGuardLink } from './wireguard-link';
export { xrayStreamSettings, type LinkParameters } from './stream-settings';
export { buildNodeConfig, parseXrayOutbound } from './xray-outbound';
export { buildXrayMeasureConfig, buildXrayTunnelConfig, retagProxyOutbound, type TunnelConfigOptions } from './xray-configs';
export { splitRoutingRules } from './split-routing';
export { nodeFromEntry, type SubscriptionEntry, type SubscriptionNode } from './subscription-node';
export { httpProxyAddress, tunInterface } from './xray-values';
