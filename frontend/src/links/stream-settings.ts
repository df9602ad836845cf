import { present, type JsonObject } from './json';
import { NodeUriError } from './node-uri-error';

export type LinkParameters = ReadonlyMap<string, string>;

/** The parameter, or `fallback` when it is absent or empty. */
const orDefault = (query: LinkParameters, name: string, fallback: string) => query.get(name) || fallback;

function securitySettings(query: LinkParameters, security: string): JsonObject {
  // A present but empty sni is taken as it is.
  const serverName = query.has('sni') ? query.get('sni') : query.get('host');
  const fingerprint = query.get('fp') || undefined;
  if (security === 'reality') {
    return {
      realitySettings: present([
        ['serverName', serverName],
        ['fingerprint', fingerprint],
        ['publicKey', query.get('pbk') ?? ''],
        ['shortId', query.get('sid') ?? ''],
        ['spiderX', query.get('spx') ?? ''],
      ]),
    };
  }
  if (security === 'tls') {
    const alpn = (query.get('alpn') ?? '').split(',').filter((entry) => entry !== '');
    return {
      tlsSettings: present([
        ['serverName', serverName],
        ['fingerprint', fingerprint],
        ['alpn', alpn.length > 0 ? alpn : undefined],
        ['allowInsecure', query.get('allowInsecure') === '1' ? true : undefined],
      ]),
    };
  }
  return {};
}

function transportSettings(query: LinkParameters, network: string): JsonObject {
  const path = orDefault(query, 'path', '/');
  const host = query.get('host') || undefined;
  switch (network) {
    case 'tcp':
      return { tcpSettings: { header: { type: orDefault(query, 'headerType', 'none') } } };
    case 'ws':
      return { wsSettings: present([['path', path], ['headers', host ? { Host: host } : undefined]]) };
    case 'grpc':
      return {
        grpcSettings: present([
          ['serviceName', query.get('serviceName') ?? ''],
          ['multiMode', query.get('mode') === 'multi' ? true : undefined],
        ]),
      };
    case 'httpupgrade':
      return { httpupgradeSettings: present([['path', path], ['host', host]]) };
    case 'xhttp':
    case 'splithttp':
      return { xhttpSettings: present([['path', path], ['mode', orDefault(query, 'mode', 'auto')], ['host', host]]) };
    default:
      throw new NodeUriError(`unsupported transport "${network}"`);
  }
}

/** The Xray `streamSettings` of a vless or trojan link's query parameters. */
export function xrayStreamSettings(query: LinkParameters): JsonObject {
  const network = orDefault(query, 'type', 'tcp');
  const security = orDefault(query, 'security', 'none');
  const transport = transportSettings(query, network);
  return {
    network: network === 'splithttp' ? 'xhttp' : network,
    security,
    ...securitySettings(query, security),
    ...transport,
  };
}
