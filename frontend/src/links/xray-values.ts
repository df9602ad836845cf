import { BrandConfig } from '../brand/brand';
import { xrayStatsPort } from '../generated/shared-values';

// What the back end relies on in every configuration the page builds: the
// statistics interface, the outbound whose counters it reads, and the local
// HTTP inbound the system proxy is pointed at.
export const proxyTag = 'proxy';
export const directTag = 'direct';
export const blockTag = 'block';
export const dnsOutTag = 'dns-out';
export const statsTag = 'api';
export const statsPort = xrayStatsPort;
export const loopback = '127.0.0.1';
export const socksPort = 10808;
export const httpPort = 10809;

/** The proxy address handed to `xray_start` and written to the system proxy. */
export const httpProxyAddress = `${loopback}:${httpPort}`;

export const tunInterface = {
  tag: 'tun',
  name: `${BrandConfig.id}-tun0`,
  description: BrandConfig.productName,
  mtu: 1500,
  gateway: ['10.90.0.1/24', 'fdfe:d4a6::1/64'],
  dns: ['1.1.1.1', '8.8.8.8'],
  /** The tunnel address shown to the user. */
  shownAddress: '10.90.0.1',
} as const;

export const blockedUdpPorts = '135,137,138,139,5353';
export const blockedDestinations = ['224.0.0.0/3', 'ff00::/8'];
