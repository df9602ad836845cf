import { describe, expect, it } from 'vitest';
import { NodeUriError, xrayStreamSettings } from '../../src/links';
import { expectExactJson } from './exact-json';

const query = (text: string) => new Map(new URLSearchParams(text));

describe('xrayStreamSettings', () => {
  it.each([
    ['nothing given: plain tcp', '', { network: 'tcp', security: 'none', tcpSettings: { header: { type: 'none' } } }],
    ['empty values count as absent', 'type=&security=&headerType=',
      { network: 'tcp', security: 'none', tcpSettings: { header: { type: 'none' } } }],
    ['tcp with an http header', 'type=tcp&headerType=http',
      { network: 'tcp', security: 'none', tcpSettings: { header: { type: 'http' } } }],
    ['ws with tls and a host but no sni', 'type=ws&security=tls&host=cdn.example.com', {
      network: 'ws', security: 'tls', tlsSettings: { serverName: 'cdn.example.com' },
      wsSettings: { path: '/', headers: { Host: 'cdn.example.com' } },
    }],
    ['ws without a host', 'type=ws&path=/socket', { network: 'ws', security: 'none', wsSettings: { path: '/socket' } }],
    ['tls with every setting', 'security=tls&sni=a.example&host=b.example&fp=chrome&alpn=h2,,http/1.1&allowInsecure=1', {
      network: 'tcp', security: 'tls',
      tlsSettings: { serverName: 'a.example', fingerprint: 'chrome', alpn: ['h2', 'http/1.1'], allowInsecure: true },
      tcpSettings: { header: { type: 'none' } },
    }],
    ['tls: a present but empty sni is taken; allowInsecure only for "1"', 'security=tls&sni=&host=b.example&allowInsecure=true&fp=', {
      network: 'tcp', security: 'tls', tlsSettings: { serverName: '' }, tcpSettings: { header: { type: 'none' } },
    }],
    ['tls with nothing to say', 'security=tls', {
      network: 'tcp', security: 'tls', tlsSettings: {}, tcpSettings: { header: { type: 'none' } },
    }],
    ['reality', 'security=reality&sni=www.example.com&fp=firefox&pbk=PK&sid=0a1b&spx=/x&type=tcp', {
      network: 'tcp', security: 'reality',
      realitySettings: { serverName: 'www.example.com', fingerprint: 'firefox', publicKey: 'PK', shortId: '0a1b', spiderX: '/x' },
      tcpSettings: { header: { type: 'none' } },
    }],
    ['reality with nothing given', 'security=reality', {
      network: 'tcp', security: 'reality', realitySettings: { publicKey: '', shortId: '', spiderX: '' },
      tcpSettings: { header: { type: 'none' } },
    }],
    ['another security is passed on alone', 'security=xtls', {
      network: 'tcp', security: 'xtls', tcpSettings: { header: { type: 'none' } },
    }],
    ['grpc in multi mode', 'type=grpc&serviceName=svc&mode=multi',
      { network: 'grpc', security: 'none', grpcSettings: { serviceName: 'svc', multiMode: true } }],
    ['grpc in another mode', 'type=grpc&mode=gun', { network: 'grpc', security: 'none', grpcSettings: { serviceName: '' } }],
    ['httpupgrade', 'type=httpupgrade&path=/up&host=h.example',
      { network: 'httpupgrade', security: 'none', httpupgradeSettings: { path: '/up', host: 'h.example' } }],
    ['httpupgrade with defaults', 'type=httpupgrade', { network: 'httpupgrade', security: 'none', httpupgradeSettings: { path: '/' } }],
    ['xhttp', 'type=xhttp&path=/x&mode=packet-up&host=x.example',
      { network: 'xhttp', security: 'none', xhttpSettings: { path: '/x', mode: 'packet-up', host: 'x.example' } }],
    ['splithttp becomes xhttp', 'type=splithttp', { network: 'xhttp', security: 'none', xhttpSettings: { path: '/', mode: 'auto' } }],
  ])('%s', (_, text, expected) => {
    expectExactJson(xrayStreamSettings(query(text)), expected);
  });

  it.each(['kcp', 'quic', 'WS', 'h2'])('refuses the transport %s', (type) => {
    expect(() => xrayStreamSettings(query(`type=${type}`))).toThrow(new NodeUriError(`unsupported transport "${type}"`));
  });
});
