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

// Every white space character is a single UTF-16 unit, so one unit at a time will do.
const unicodeSpace = /^\p{White_Space}$/u;
const isSpace = (text: string, at: number) => unicodeSpace.test(text[at]);

/**
 * Trims white space in the Unicode sense, as the back end's configuration
 * parser does; in one pass from each end, as a pattern anchored at the end
 * would cost the square of a long inner run of spaces.
 */
export function trimSpace(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && isSpace(text, start)) start++;
  while (end > start && isSpace(text, end - 1)) end--;
  return text.slice(start, end);
}

/** Longer than any real link; a longer text is refused before it is read. */
export const maxLinkLength = 16 * 1024;

// A value carrying one of these could add lines to the WireGuard text built
// from it, or hide or garble what the configurations and the log show.
const controlCharacter = /[\0-\x1f\x7f-\x9f\u2028\u2029]/;

/** Whether a decoded value holds a character no configuration may carry. */
export const holdsControlCharacter = (text: string): boolean => controlCharacter.test(text);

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
  if (typeof text === 'string' && text.length > maxLinkLength) {
    throw new NodeUriError(`link longer than ${maxLinkLength} characters`);
  }
  const uri = typeof text === 'string' ? parseUri(trimSpace(text)) : null;
  if (!uri) throw notAUri();
  const userPart = decodeStrict(uri.password === '' ? uri.username : `${uri.username}:${uri.password}`);
  const parameters = readParameters(uri.query);
  if (holdsControlCharacter(userPart) || parameters.some(([, value]) => holdsControlCharacter(value))) throw notAUri();

  const port = Number(uri.port);
  let fragment = '';
  try {
    fragment = decodeURIComponent(uri.fragment);
  } catch {
    // an undecodable name is no name
  }
  // Nor is one holding a control character: it would reach the core's configuration.
  if (holdsControlCharacter(fragment)) fragment = '';
  return {
    scheme: uri.scheme,
    userPart,
    host: uri.hostname,
    port: port > 0 ? port : null,
    parameters,
    fragment,
  };
}
