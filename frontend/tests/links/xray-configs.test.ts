import { describe, expect, it } from 'vitest';
import { BrandConfig } from '../../src/brand/brand';
import {
  buildNodeConfig,
  buildXrayMeasureConfig,
  buildXrayTunnelConfig,
  splitRoutingRules,
  type JsonObject,
} from '../../src/links';
import type { SplitSettings } from '../../src/settings';
import { expectExactJson } from './exact-json';

const allTraffic: SplitSettings = { mode: 'all', apps: [], excludedIps: [] };
const node = buildNodeConfig('trojan://pw@t.example:443', 'T');
const proxyOutbound = (node.outbounds as JsonObject[])[0];
const sniffing = { enabled: true, destOverride: ['http', 'tls', 'quic'], routeOnly: false };
const statsInbound = (port: number) => ({
  tag: 'api', port, listen: '127.0.0.1', protocol: 'dokodemo-door', settings: { address: '127.0.0.1' },
});
const fixedRules = (block: string) => [
  { type: 'field', inboundTag: ['api'], outboundTag: 'api' },
  { type: 'field', port: 53, outboundTag: 'dns-out' },
  { type: 'field', network: 'udp', port: '135,137,138,139,5353', outboundTag: block },
  { type: 'field', ip: ['224.0.0.0/3', 'ff00::/8'], outboundTag: block },
];

describe('buildXrayTunnelConfig', () => {
  it('builds the tun configuration of a node', () => {
    expectExactJson(buildXrayTunnelConfig(node, { split: allTraffic }), {
      remarks: 'T',
      log: { loglevel: 'warning' },
      dns: { servers: ['tcp://8.8.8.8', 'tcp://1.1.1.1'], queryStrategy: 'UseIPv4' },
      outbounds: [
        proxyOutbound,
        { tag: 'direct', protocol: 'freedom' },
        { tag: 'block', protocol: 'blackhole' },
        { tag: 'dns-out', protocol: 'dns' },
      ],
      routing: { rules: fixedRules('block') },
      stats: {},
      policy: { system: { statsOutboundUplink: true, statsOutboundDownlink: true } },
      api: { tag: 'api', services: ['StatsService'] },
      inbounds: [
        {
          tag: 'tun', protocol: 'tun', sniffing,
          settings: {
            name: 'pelvane-tun0', desc: BrandConfig.productName, mtu: 1500,
            gateway: ['10.90.0.1/24', 'fdfe:d4a6::1/64'], dns: ['1.1.1.1', '8.8.8.8'],
            autoSystemRoutingTable: ['0.0.0.0/0', '::/0'], autoOutboundsInterface: 'auto',
          },
        },
        statsInbound(10853),
      ],
    });
  });

  it('listens on socks, http and the statistics port in proxy mode', () => {
    const config = buildXrayTunnelConfig(node, { split: allTraffic, mode: 'proxy', apiPort: 20853 });
    expectExactJson(config.inbounds, [
      { tag: 'socks', port: 10808, listen: '127.0.0.1', protocol: 'socks', sniffing, settings: { auth: 'noauth', udp: true } },
      { tag: 'http', port: 10809, listen: '127.0.0.1', protocol: 'http', sniffing, settings: {} },
      statsInbound(20853),
    ]);
  });

  it('retags a configuration from elsewhere and keeps what it has', () => {
    const foreign: JsonObject = {
      stats: { kept: true },
      policy: { levels: { 0: { handshake: 4 } }, system: { statsInboundUplink: true } },
      api: { tag: 'mine', services: ['HandlerService'] },
      outbounds: [
        { tag: 'out', protocol: 'vless' },
        { tag: 'bypass', protocol: 'freedom' },
        { protocol: 'freedom' },
        { tag: 'drop', protocol: 'blackhole' },
      ],
      routing: { domainStrategy: 'AsIs', rules: [{ type: 'field', domain: ['x.example'], outboundTag: 'out' }] },
    };
    const before = structuredClone(foreign);
    const config = buildXrayTunnelConfig(foreign, {
      split: { mode: 'disallow', apps: ['game.exe'], excludedIps: ['10.0.0.0/8'] },
    });
    expect(foreign).toEqual(before);
    expectExactJson(
      { stats: config.stats, policy: config.policy, api: config.api, outbounds: config.outbounds, routing: config.routing },
      {
        stats: { kept: true },
        policy: {
          levels: { 0: { handshake: 4 } },
          system: { statsInboundUplink: true, statsOutboundUplink: true, statsOutboundDownlink: true },
        },
        api: { tag: 'api', services: ['StatsService'] },
        outbounds: [...(before.outbounds as JsonObject[]).map((o, i) => (i === 0 ? { ...o, tag: 'proxy' } : o)),
          { tag: 'dns-out', protocol: 'dns' }],
        routing: {
          domainStrategy: 'AsIs',
          rules: [
            ...fixedRules('drop'),
            { type: 'field', ip: ['10.0.0.0/8'], outboundTag: 'bypass' },
            { type: 'field', process: ['game.exe'], outboundTag: 'bypass' },
            { type: 'field', domain: ['x.example'], outboundTag: 'proxy' },
          ],
        },
      },
    );
  });

  it.each([
    ['an outbound already tagged "proxy" is the main one',
      [{ tag: 'a', protocol: 'vless' }, { tag: 'proxy', protocol: 'trojan' }], ['a', 'proxy']],
    ['else the first that is neither freedom nor blackhole',
      [{ tag: 'd', protocol: 'freedom' }, { tag: 'b', protocol: 'blackhole' }, { tag: 's', protocol: 'shadowsocks' }], ['d', 'b', 'proxy']],
    ['else the first outbound', [{ tag: 'd', protocol: 'freedom' }, { protocol: '' }], ['proxy', '']],
    ['an untagged main outbound gains the tag', [{ protocol: 'vless' }], ['proxy']],
  ])('%s', (_, outbounds, tags) => {
    const config = buildXrayMeasureConfig({ outbounds: outbounds as JsonObject[] });
    expect((config.outbounds as JsonObject[]).map((o) => o.tag ?? '')).toEqual(tags);
  });

  it('renames only the rules of a main outbound that had a tag', () => {
    const rules = [{ type: 'field', outboundTag: '' }, { type: 'field', outboundTag: 'other' }];
    const config = buildXrayMeasureConfig({ outbounds: [{ tag: '', protocol: 'vless' }], routing: { rules } });
    expect((config.outbounds as JsonObject[])[0].tag).toBe('proxy');
    expect(buildXrayTunnelConfig({ outbounds: [{ tag: '', protocol: 'vless' }], routing: { rules } }, { split: allTraffic })
      .routing).toMatchObject({ rules: [...fixedRules('block'), ...rules] });
  });
});

describe('buildXrayMeasureConfig', () => {
  it('keeps the node and replaces the log, inbounds and routing', () => {
    const tunnel = buildXrayTunnelConfig(node, { split: { mode: 'allow', apps: ['a.exe'], excludedIps: [] } });
    const measure = buildXrayMeasureConfig(tunnel);
    expectExactJson(measure, {
      ...tunnel,
      log: { loglevel: 'none' },
      inbounds: [{ tag: 'socks', port: 0, listen: '127.0.0.1', protocol: 'socks', settings: { auth: 'noauth', udp: false } }],
      routing: { rules: [{ type: 'field', network: 'tcp', outboundTag: 'proxy' }] },
    });
  });
});

describe('splitRoutingRules', () => {
  const split = (mode: SplitSettings['mode'], apps: string[], excludedIps: string[] = []) => ({ mode, apps, excludedIps });
  it.each([
    ['everything through the tunnel', split('all', ['a.exe'], []), []],
    ['excluded destinations go direct, trimmed', split('all', [], [' 10.0.0.0/8 ', '', '  ', '192.168.1.1']),
      [{ type: 'field', ip: ['10.0.0.0/8', '192.168.1.1'], outboundTag: 'D' }]],
    ['allow with no apps: no process rule and no catch-all', split('allow', [' ', '']), []],
    ['allow: the apps through the proxy, the rest direct', split('allow', ['a.exe'], ['1.1.1.1']), [
      { type: 'field', ip: ['1.1.1.1'], outboundTag: 'D' },
      { type: 'field', process: ['a.exe'], outboundTag: 'proxy' },
      { type: 'field', network: 'tcp,udp', outboundTag: 'D' },
    ]],
    ['disallow: the apps direct', split('disallow', ['a.exe']), [{ type: 'field', process: ['a.exe'], outboundTag: 'D' }]],
    ['app entries: folders gain a "/", files and bare names stay', split('disallow', [
      'C:\\Games\\Steam', 'C:\\Program Files\\App\\app.exe', 'C:/Tools/run.Sh', 'D:\\Data\\', 'bare.exe', 'bare', 'C:\\a\\b.toolong',
    ]), [{ type: 'field', process: [
      'C:/Games/Steam/', 'C:/Program Files/App/app.exe', 'C:/Tools/run.Sh', 'D:/Data/', 'bare.exe', 'bare', 'C:/a/b.toolong/',
    ], outboundTag: 'D' }]],
  ])('%s', (_, settings, rules) => {
    expectExactJson(splitRoutingRules(settings, 'D'), rules);
  });
});
