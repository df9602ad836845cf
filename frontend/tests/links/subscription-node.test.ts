import { describe, expect, it } from 'vitest';
import {
  NodeUriError,
  buildNodeConfig,
  buildXrayTunnelConfig,
  nodeFromEntry,
  parseWireGuardUri,
  writeWgQuick,
} from '../../src/links';
import type { SplitSettings } from '../../src/settings';
import fixtures from '../fixtures/wireguard-links.json';
import { expectExactJson } from './exact-json';

const split: SplitSettings = { mode: 'disallow', apps: ['a.exe'], excludedIps: [] };
const vless = 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@v.example:443?type=ws#%20Amsterdam%20';

describe('nodeFromEntry', () => {
  it('makes a WireGuard node of a wg or wireguard link, in any letter case and with blanks around it', () => {
    const link = fixtures[1].link;
    expectExactJson(nodeFromEntry({ id: 12, name: '', protocol: 'wireguard', uri: ` ${link.toUpperCase().slice(0, 3)}${link.slice(3)}\n` }, split, 'tun'), {
      engine: 'wireguard', id: 12, name: '12', protocol: 'wireguard', configText: fixtures[1].text,
    });
    expect(nodeFromEntry({ id: 'n1', name: 'Home', protocol: 'wg', uri: `WireGuard${link.slice(2)}` }, split, 'tun'))
      .toMatchObject({ engine: 'wireguard', name: 'Home', configText: writeWgQuick(parseWireGuardUri(link)) });
  });

  it.each([
    ['the link names it', '', 'Amsterdam'],
    ['the entry names it', 'Entry', 'Entry'],
  ])('makes an Xray node for the settings: %s', (_, name, shown) => {
    const node = nodeFromEntry({ id: 5, name, protocol: 'vless', uri: vless }, split, 'proxy');
    expectExactJson(node, {
      engine: 'xray', id: 5, name: shown, protocol: 'vless',
      config: buildXrayTunnelConfig(buildNodeConfig(vless, name), { split, mode: 'proxy' }),
    });
  });

  it('falls back to the id when neither the link nor the entry names the node', () => {
    expect(nodeFromEntry({ id: 5, name: '', protocol: 'trojan', uri: 'trojan://pw@t.example:443#%20' }, split, 'tun').name)
      .toBe('5');
  });

  it.each([
    ['an unsupported transport', vless.replace('type=ws', 'type=kcp')],
    ['a WireGuard link without its peer key', 'wg://key@127.0.0.1:9?address=10.0.0.2/32'],
    ['an unknown scheme', 'vmess://abc@h:1'],
    ['no link at all', undefined as unknown as string],
  ])('refuses %s with NodeUriError', (_, uri) => {
    expect(() => nodeFromEntry({ id: 1, name: 'x', protocol: 'x', uri }, split, 'tun')).toThrow(NodeUriError);
  });
});
