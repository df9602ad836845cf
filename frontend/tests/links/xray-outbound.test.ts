import { describe, expect, it } from 'vitest';
import { NodeUriError, buildNodeConfig, parseWireGuardUri, parseXrayOutbound } from '../../src/links';
import { expectExactJson } from './exact-json';

const uuid = 'b831381d-6324-4d53-ad4f-8cda48b30811';
const tcpNone = { network: 'tcp', security: 'none', tcpSettings: { header: { type: 'none' } } };

describe('parseXrayOutbound', () => {
  it.each([
    ['a bare vless link', `vless://${uuid}@example.com:443`, {
      tag: 'proxy', protocol: 'vless',
      settings: { vnext: [{ address: 'example.com', port: 443, users: [{ id: uuid, encryption: 'none' }] }] },
      streamSettings: tcpNone,
    }],
    ['vless with reality, a flow and its own encryption', `VLESS://${uuid}@1.2.3.4:8443?security=reality&sni=www.example.com&fp=chrome&pbk=PK&sid=ab&flow=xtls-rprx-vision&encryption=aes#Node`, {
      tag: 'proxy', protocol: 'vless',
      settings: { vnext: [{ address: '1.2.3.4', port: 8443, users: [{ id: uuid, encryption: 'aes', flow: 'xtls-rprx-vision' }] }] },
      streamSettings: {
        network: 'tcp', security: 'reality',
        realitySettings: { serverName: 'www.example.com', fingerprint: 'chrome', publicKey: 'PK', shortId: 'ab', spiderX: '' },
        tcpSettings: { header: { type: 'none' } },
      },
    }],
    ['vless over ws to an IPv6 host, a "+" in a value kept', `vless://${uuid}@[2001:db8::1]:443?type=ws&path=/a+b&flow=`, {
      tag: 'proxy', protocol: 'vless',
      settings: { vnext: [{ address: '[2001:db8::1]', port: 443, users: [{ id: uuid, encryption: 'none' }] }] },
      streamSettings: { network: 'ws', security: 'none', wsSettings: { path: '/a+b' } },
    }],
    ['trojan over grpc with tls', 'trojan://p%40ss+word@t.example:443?security=tls&type=grpc&serviceName=s', {
      tag: 'proxy', protocol: 'trojan',
      settings: { servers: [{ address: 't.example', port: 443, password: 'p@ss+word' }] },
      streamSettings: { network: 'grpc', security: 'tls', tlsSettings: {}, grpcSettings: { serviceName: 's' } },
    }],
    ['shadowsocks, standard Base64 with padding; the password keeps its ":"', 'ss://YWVzLTI1Ni1nY206cGE6c3M=@s.example:8388#x', {
      tag: 'proxy', protocol: 'shadowsocks',
      settings: { servers: [{ address: 's.example', port: 8388, method: 'aes-256-gcm', password: 'pa:ss' }] },
    }],
    ['shadowsocks, URL-safe Base64 without padding', 'ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpwPj9-dw@[::1]:1', {
      tag: 'proxy', protocol: 'shadowsocks',
      settings: { servers: [{ address: '[::1]', port: 1, method: 'chacha20-ietf-poly1305', password: 'p>?~w' }] },
    }],
    ['shadowsocks, percent-encoded padding', 'ss://bm9jb2xvbjo%3D@h:2', {
      tag: 'proxy', protocol: 'shadowsocks',
      settings: { servers: [{ address: 'h', port: 2, method: 'nocolon', password: '' }] },
    }],
  ])('%s', (_, link, expected) => {
    expectExactJson(parseXrayOutbound(link), expected);
  });
});

// Every message a link can fail with, each from a link that causes it.
describe('links that cannot be used', () => {
  const peer = 'GQ+jS2tF4tsQy5UIi47aYGe/KJnZut0PVqLpzK03VNo=';
  it.each([
    [parseXrayOutbound, '//h:1/no-scheme', 'not a URI'],
    [parseXrayOutbound, 'vless://%E0%A4%A@h:1', 'not a URI'],
    [parseXrayOutbound, `vless://${uuid}@h:1?path=/a%0D%0Ab`, 'not a URI'],
    [parseXrayOutbound, `vless://${uuid}@h:1?sni=a%1B%5B0mb`, 'not a URI'],
    [parseXrayOutbound, `trojan://p%C2%9Bw@h:1`, 'not a URI'],
    [parseXrayOutbound, `ss://${btoa('aes-256-gcm:p\u001bw')}@h:1`, 'shadowsocks userinfo is malformed'],
    [parseXrayOutbound, `vless://${uuid}@h:99999`, 'not a URI'],
    [parseXrayOutbound, `vless://${uuid}@example.com`, 'URI has no host or port'],
    [parseXrayOutbound, `vless://${uuid}@example.com:0`, 'URI has no host or port'],
    [parseXrayOutbound, `vless:${uuid}`, 'URI has no host or port'],
    [parseXrayOutbound, 'vless://h:1?type=ws', 'vless URI has no id'],
    [parseXrayOutbound, 'trojan://h:1', 'trojan URI has no password'],
    [parseXrayOutbound, 'ss://!!!@h:1', 'shadowsocks userinfo is not base64'],
    [parseXrayOutbound, 'ss://YWJjZ@h:1', 'shadowsocks userinfo is not base64'],
    [parseXrayOutbound, 'ss://bm9jb2xvbg@h:1', 'shadowsocks userinfo is malformed'],
    [parseXrayOutbound, 'wg://key@h:1', 'wireguard nodes are dialled by WireGuard, not Xray'],
    [parseXrayOutbound, 'wireguard://key@h:1', 'wireguard nodes are dialled by WireGuard, not Xray'],
    [parseXrayOutbound, 'vmess://id@h:1', 'unsupported scheme "vmess"'],
    [parseXrayOutbound, 'https://h:8443', 'unsupported scheme "https"'],
    [parseXrayOutbound, `vless://${uuid}@h:1?type=kcp`, 'unsupported transport "kcp"'],
    [parseXrayOutbound, 'trojan://pw@h:1?type=quic', 'unsupported transport "quic"'],
    [parseWireGuardUri, 'ss://YWVzOnA=@h:1', 'not a wireguard URI ("ss")'],
    [parseWireGuardUri, `wg://h:1?publickey=${peer}&address=10.0.0.2/32`, 'wireguard URI has no private key'],
    [parseWireGuardUri, 'wg://k@h:1?address=10.0.0.2/32', 'wireguard URI has no peer public key'],
    [parseWireGuardUri, `wg://k@h:1?publickey=${peer}`, 'wireguard URI has no interface address'],
    [parseWireGuardUri, `wg://k@h?publickey=${peer}&address=10.0.0.2/32`, 'wireguard URI has no endpoint'],
  ])('%o %s: %s', (parse, link, message) => {
    expect(() => parse(link)).toThrow(new NodeUriError(message));
  });
});

describe('buildNodeConfig', () => {
  const link = 'trojan://pw@t.example:443#Frankfurt%20%E2%82%AC';
  const outbound = parseXrayOutbound(link);

  it('builds a minimal configuration named by the node', () => {
    expectExactJson(buildNodeConfig(link, 'Named'), {
      remarks: 'Named',
      log: { loglevel: 'warning' },
      dns: { servers: ['1.1.1.1', '8.8.8.8'] },
      outbounds: [outbound, { tag: 'direct', protocol: 'freedom' }],
      routing: { rules: [] },
    });
  });

  it.each([
    ['the link names it when the node has no name', link, 'Frankfurt €'],
    ['an undecodable fragment names nothing', 'trojan://pw@t.example:443#bad%E2%82', ''],
    ['no fragment names nothing', 'trojan://pw@t.example:443', ''],
  ])('%s', (_, text, remarks) => {
    expect(buildNodeConfig(text, '').remarks).toBe(remarks);
  });
});
