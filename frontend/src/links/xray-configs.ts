import type { SplitSettings, XrayMode } from '../settings';
import { isJsonObject, listAt, objectAt, type JsonObject, type JsonValue } from './json';
import { splitRoutingRules } from './split-routing';
import {
  blockTag,
  blockedDestinations,
  blockedUdpPorts,
  directTag,
  dnsOutTag,
  httpPort,
  loopback,
  proxyTag,
  socksPort,
  statsPort,
  statsTag,
  tunInterface,
} from './xray-values';

/**
 * Gives the configuration's main outbound the tag "proxy", whose counters the
 * back end reads, and points the rules that named its old tag at it.
 */
export function retagProxyOutbound(config: JsonObject): void {
  const outbounds = listAt(config, 'outbounds').filter(isJsonObject);
  const main =
    outbounds.find((outbound) => outbound.tag === proxyTag) ??
    outbounds.find(({ protocol }) => typeof protocol === 'string' && !['', 'freedom', 'blackhole'].includes(protocol)) ??
    outbounds[0];
  if (!main || main.tag === proxyTag) return;
  const oldTag = main.tag;
  main.tag = proxyTag;
  if (typeof oldTag !== 'string' || oldTag === '') return;
  for (const rule of listAt(objectAt(config, 'routing'), 'rules')) {
    if (isJsonObject(rule) && rule.outboundTag === oldTag) rule.outboundTag = proxyTag;
  }
}

/** The tag of the first outbound of `protocol` that has one; such an outbound is added when there is none. */
function tagOfOutbound(outbounds: JsonValue[], protocol: string, fallback: string): string {
  for (const outbound of outbounds) {
    if (isJsonObject(outbound) && outbound.protocol === protocol && typeof outbound.tag === 'string' && outbound.tag) {
      return outbound.tag;
    }
  }
  outbounds.push({ tag: fallback, protocol });
  return fallback;
}

const sniffing = (): JsonObject => ({ enabled: true, destOverride: ['http', 'tls', 'quic'], routeOnly: false });

function trafficInbounds(mode: XrayMode): JsonObject[] {
  if (mode === 'proxy') {
    return [
      { tag: 'socks', port: socksPort, listen: loopback, protocol: 'socks', sniffing: sniffing(), settings: { auth: 'noauth', udp: true } },
      { tag: 'http', port: httpPort, listen: loopback, protocol: 'http', sniffing: sniffing(), settings: {} },
    ];
  }
  return [
    {
      tag: tunInterface.tag,
      protocol: 'tun',
      sniffing: sniffing(),
      settings: {
        name: tunInterface.name,
        desc: tunInterface.description,
        mtu: tunInterface.mtu,
        gateway: [...tunInterface.gateway],
        dns: [...tunInterface.dns],
        autoSystemRoutingTable: ['0.0.0.0/0', '::/0'],
        autoOutboundsInterface: 'auto',
      },
    },
  ];
}

export interface TunnelConfigOptions {
  split: SplitSettings;
  /** Absent means "tun". */
  mode?: XrayMode;
  apiPort?: number;
}

/** The configuration `xray_start` runs for a node's configuration. */
export function buildXrayTunnelConfig(node: JsonObject, options: TunnelConfigOptions): JsonObject {
  const { split, mode = 'tun', apiPort = statsPort } = options;
  const config = structuredClone(node);
  config.stats = config.stats ?? {};
  const policy = objectAt(config, 'policy');
  config.policy = {
    ...policy,
    system: { ...objectAt(policy, 'system'), statsOutboundUplink: true, statsOutboundDownlink: true },
  };
  config.api = { tag: statsTag, services: ['StatsService'] };
  retagProxyOutbound(config);

  const outbounds = listAt(config, 'outbounds');
  config.outbounds = outbounds;
  const direct = tagOfOutbound(outbounds, 'freedom', directTag);
  const block = tagOfOutbound(outbounds, 'blackhole', blockTag);
  config.dns = { servers: ['tcp://8.8.8.8', 'tcp://1.1.1.1'], queryStrategy: 'UseIPv4' };
  outbounds.push({ tag: dnsOutTag, protocol: 'dns' });

  config.inbounds = [
    ...trafficInbounds(mode),
    { tag: statsTag, port: apiPort, listen: loopback, protocol: 'dokodemo-door', settings: { address: loopback } },
  ];

  const routing = objectAt(config, 'routing');
  config.routing = {
    ...routing,
    rules: [
      { type: 'field', inboundTag: [statsTag], outboundTag: statsTag },
      { type: 'field', port: 53, outboundTag: dnsOutTag },
      { type: 'field', network: 'udp', port: blockedUdpPorts, outboundTag: block },
      { type: 'field', ip: [...blockedDestinations], outboundTag: block },
      ...splitRoutingRules(split, direct),
      ...listAt(routing, 'rules'),
    ],
  };
  return config;
}

/** The configuration `xray_measure` runs; the back end puts a free loopback port in place of the 0. */
export function buildXrayMeasureConfig(node: JsonObject): JsonObject {
  const config = structuredClone(node);
  retagProxyOutbound(config);
  config.log = { loglevel: 'none' };
  config.inbounds = [
    { tag: 'socks', port: 0, listen: loopback, protocol: 'socks', settings: { auth: 'noauth', udp: false } },
  ];
  config.routing = { rules: [{ type: 'field', network: 'tcp', outboundTag: proxyTag }] };
  return config;
}
