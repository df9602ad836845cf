import { present, type JsonObject } from './json';
import { NodeUriError } from './node-uri-error';
import { holdsControlCharacter, parameterMap, readLink } from './read-link';
import { xrayStreamSettings } from './stream-settings';
import { directTag, proxyTag } from './xray-values';

function decodeBase64Text(text: string): string {
  const standard = text.replace(/-/g, '+').replace(/_/g, '/');
  const padded = standard.padEnd(Math.ceil(standard.length / 4) * 4, '=');
  let binary: string;
  try {
    binary = atob(padded);
  } catch {
    throw new NodeUriError('shadowsocks userinfo is not base64');
  }
  return new TextDecoder().decode(Uint8Array.from(binary, (char) => char.charCodeAt(0)));
}

function shadowsocksUser(userPart: string): { method: string; password: string } {
  const userinfo = decodeBase64Text(userPart);
  const colon = userinfo.indexOf(':');
  // Base64 can carry what percent-encoding may not.
  if (colon < 0 || holdsControlCharacter(userinfo)) throw new NodeUriError('shadowsocks userinfo is malformed');
  return { method: userinfo.slice(0, colon), password: userinfo.slice(colon + 1) };
}

/** The link's outbound for the Xray core, tagged "proxy". */
export function parseXrayOutbound(text: string): JsonObject {
  const link = readLink(text);
  if (link.host === '' || link.port === null) throw new NodeUriError('URI has no host or port');
  const query = parameterMap(link);
  const { host: address, port } = link;
  switch (link.scheme) {
    case 'vless': {
      if (link.userPart === '') throw new NodeUriError('vless URI has no id');
      const user = present([
        ['id', link.userPart],
        ['encryption', query.get('encryption') || 'none'],
        ['flow', query.get('flow') || undefined],
      ]);
      return {
        tag: proxyTag,
        protocol: 'vless',
        settings: { vnext: [{ address, port, users: [user] }] },
        streamSettings: xrayStreamSettings(query),
      };
    }
    case 'trojan':
      if (link.userPart === '') throw new NodeUriError('trojan URI has no password');
      return {
        tag: proxyTag,
        protocol: 'trojan',
        settings: { servers: [{ address, port, password: link.userPart }] },
        streamSettings: xrayStreamSettings(query),
      };
    case 'ss':
      return {
        tag: proxyTag,
        protocol: 'shadowsocks',
        settings: { servers: [{ address, port, ...shadowsocksUser(link.userPart) }] },
      };
    case 'wireguard':
    case 'wg':
      throw new NodeUriError('wireguard nodes are dialled by WireGuard, not Xray');
    default:
      throw new NodeUriError(`unsupported scheme "${link.scheme}"`);
  }
}

/** A minimal configuration for one node: its outbound beside a direct one. */
export function buildNodeConfig(text: string, name: string): JsonObject {
  const outbound = parseXrayOutbound(text);
  return {
    remarks: name || readLink(text).fragment,
    log: { loglevel: 'warning' },
    dns: { servers: ['1.1.1.1', '8.8.8.8'] },
    outbounds: [outbound, { tag: directTag, protocol: 'freedom' }],
    routing: { rules: [] },
  };
}
