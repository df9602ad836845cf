import { NodeUriError } from './node-uri-error';
import { parseUri } from './uri';

/** One subscription link taken apart; texts are percent-decoded. */
export interface Link {
  scheme: string;
  userPart: string;
  /** As the parsed URI writes it: an IPv6 literal keeps its square brackets. */
  host: string;
  /** Null when the link names no port or one that is not a positive number. */
  port: number | null;
  /** The query's name and value pairs in link order, read from the raw query. */
  parameters: readonly (readonly [string, string])[];
  /** The empty text when the fragment cannot be decoded. */
  fragment: string;
}

const unicodeSpace = /^\p{White_Space}+|\p{White_Space}+$/gu;

/** Trims white space in the Unicode sense, as the back end's configuration parser does. */
export const trimSpace = (text: string): string => text.replace(unicodeSpace, '');

// A value carrying one of these could add lines to the WireGuard text built from it.
const lineBreakOrNul = /[\r\n\0]/;

const notAUri = () => new NodeUriError('not a URI');

function decodeStrict(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    throw notAUri();
  }
}

const isHex = (byte: number) => (byte >= 0x30 && byte <= 0x39) || ((byte | 0x20) >= 0x61 && (byte | 0x20) <= 0x66);

// The URL standard's percent-decoding: a "%" without two hex digits stays as
// written, and "+" stays "+" (Base64 keys travel in query values).
function decodeLenient(text: string): string {
  if (!text.includes('%')) return text;
  const bytes = new TextEncoder().encode(text);
  const out = new Uint8Array(bytes.length);
  let length = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 0x25 && i + 2 < bytes.length && isHex(bytes[i + 1]) && isHex(bytes[i + 2])) {
      out[length++] = parseInt(String.fromCharCode(bytes[i + 1], bytes[i + 2]), 16);
      i += 2;
    } else {
      out[length++] = bytes[i];
    }
  }
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(out.subarray(0, length));
}

function readParameters(query: string): [string, string][] {
  const pairs: [string, string][] = [];
  for (const piece of query.split('&')) {
    if (piece === '') continue;
    const equals = piece.indexOf('=');
    const name = equals < 0 ? piece : piece.slice(0, equals);
    const value = equals < 0 ? '' : piece.slice(equals + 1);
    pairs.push([decodeLenient(name), decodeLenient(value)]);
  }
  return pairs;
}

/** Parameters by name (after `normalise`); of repeated names the last wins. */
export function parameterMap(link: Link, normalise: (name: string) => string = (name) => name): Map<string, string> {
  const map = new Map<string, string>();
  for (const [name, value] of link.parameters) map.set(normalise(name), value);
  return map;
}

export function readLink(text: string): Link {
  const uri = typeof text === 'string' ? parseUri(trimSpace(text)) : null;
  if (!uri) throw notAUri();
  const userPart = decodeStrict(uri.password === '' ? uri.username : `${uri.username}:${uri.password}`);
  const parameters = readParameters(uri.query);
  if (lineBreakOrNul.test(userPart) || parameters.some(([, value]) => lineBreakOrNul.test(value))) throw notAUri();

  const port = Number(uri.port);
  let fragment = '';
  try {
    fragment = decodeURIComponent(uri.fragment);
  } catch {
    // an undecodable name is no name
  }
  return {
    scheme: uri.scheme,
    userPart,
    host: uri.hostname,
    port: port > 0 ? port : null,
    parameters,
    fragment,
  };
}
