// The parts of an absolute URI as the URL standard parses and writes them,
// for the non-special schemes subscription links use. The embedded web
// engine (Chromium 102) predates its own standard handling of hosts in such
// URIs, so the page cannot leave this to the platform's URL class.

/** Each part as the URL standard serializes it (percent-encoded). */
export interface UriParts {
  scheme: string;
  username: string;
  password: string;
  /** Empty when the URI has no authority; an IPv6 literal in square brackets. */
  hostname: string;
  /** Digits, or empty when none is given. */
  port: string;
  /** Without its "?". */
  query: string;
  /** Without its "#". */
  fragment: string;
}

const c0Control = (code: number) => code <= 0x1f || code > 0x7e;
const fragmentSet = (code: number) => c0Control(code) || ' "<>`'.includes(String.fromCharCode(code));
const querySet = (code: number) => c0Control(code) || ' "#<>'.includes(String.fromCharCode(code));
const userinfoSet = (code: number) => querySet(code) || '?`{}/:;=@[\\]^|'.includes(String.fromCharCode(code));
const forbiddenHost = /[\0\t\n\r #/:<>?@[\\\]^|]/;

const encoder = new TextEncoder();
const hexByte = (byte: number) => `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;

function percentEncode(text: string, inSet: (code: number) => boolean): string {
  let out = '';
  for (const char of text) {
    const code = char.codePointAt(0) ?? 0;
    if (!inSet(code)) {
      out += char;
      continue;
    }
    if (code < 0x80) out += hexByte(code);
    else for (const byte of encoder.encode(char)) out += hexByte(byte);
  }
  return out;
}

const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The eight pieces of an IPv6 address, or null; the URL standard's IPv6 parser. */
function parseIpv6(input: string): number[] | null {
  const address = [0, 0, 0, 0, 0, 0, 0, 0];
  let piece = 0;
  let compress: number | null = null;
  let i = 0;
  const at = () => input[i];
  const isHex = (c: string | undefined) => c !== undefined && /[0-9A-Fa-f]/.test(c);
  const isDigit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';
  if (at() === ':') {
    if (input[1] !== ':') return null;
    i += 2;
    compress = ++piece;
  }
  while (at() !== undefined) {
    if (piece === 8) return null;
    if (at() === ':') {
      if (compress !== null) return null;
      i++;
      compress = ++piece;
      continue;
    }
    let value = 0;
    let length = 0;
    while (length < 4 && isHex(at())) {
      value = value * 16 + parseInt(at() as string, 16);
      i++;
      length++;
    }
    if (at() === '.') {
      if (length === 0 || piece > 6) return null;
      i -= length;
      let numbersSeen = 0;
      while (at() !== undefined) {
        if (numbersSeen > 0) {
          if (at() !== '.' || numbersSeen >= 4) return null;
          i++;
        }
        if (!isDigit(at())) return null;
        let part: number | null = null;
        while (isDigit(at())) {
          const digit = Number(at());
          if (part === 0) return null;
          part = part === null ? digit : part * 10 + digit;
          if (part > 255) return null;
          i++;
        }
        address[piece] = address[piece] * 0x100 + (part ?? 0);
        numbersSeen++;
        if (numbersSeen === 2 || numbersSeen === 4) piece++;
      }
      if (numbersSeen !== 4) return null;
      break;
    } else if (at() === ':') {
      i++;
      if (at() === undefined) return null;
    } else if (at() !== undefined) {
      return null;
    }
    address[piece++] = value;
  }
  if (compress !== null) {
    let swaps = piece - compress;
    piece = 7;
    while (piece !== 0 && swaps > 0) {
      [address[piece], address[compress + swaps - 1]] = [address[compress + swaps - 1], address[piece]];
      piece--;
      swaps--;
    }
  } else if (piece !== 8) {
    return null;
  }
  return address;
}

function serializeIpv6(address: number[]): string {
  let best = -1;
  let bestLength = 1;
  for (let start = 0; start < 8; ) {
    let end = start;
    while (end < 8 && address[end] === 0) end++;
    if (end - start > bestLength) {
      best = start;
      bestLength = end - start;
    }
    start = end === start ? start + 1 : end;
  }
  let out = '';
  for (let i = 0; i < 8; i++) {
    if (i === best) {
      out += i === 0 ? '::' : ':';
      i += bestLength - 1;
      continue;
    }
    out += address[i].toString(16) + (i < 7 ? ':' : '');
  }
  return `[${out}]`;
}

function parseHost(input: string): string | null {
  if (input.startsWith('[')) {
    if (!input.endsWith(']')) return null;
    const address = parseIpv6(input.slice(1, -1));
    return address && serializeIpv6(address);
  }
  return forbiddenHost.test(input) ? null : percentEncode(input, c0Control);
}

const c0ControlOrSpace = (text: string, at: number) => text.charCodeAt(at) <= 0x20;

// By hand rather than with /^[\0- ]+|[\0- ]+$/: that expression tries every
// start inside a long run, which costs the square of the run's length.
function trimC0ControlOrSpace(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && c0ControlOrSpace(text, start)) start++;
  while (end > start && c0ControlOrSpace(text, end - 1)) end--;
  return text.slice(start, end);
}

/** The URI's parts, or null when the text is not an absolute URI. */
export function parseUri(text: string): UriParts | null {
  const input = trimC0ControlOrSpace(text.replace(loneSurrogate, '\uFFFD')).replace(/[\t\n\r]/g, '');
  const scheme = /^[A-Za-z][A-Za-z0-9+.-]*:/.exec(input);
  if (!scheme) return null;
  let rest = input.slice(scheme[0].length);

  const hashAt = rest.indexOf('#');
  const fragment = hashAt < 0 ? '' : percentEncode(rest.slice(hashAt + 1), fragmentSet);
  if (hashAt >= 0) rest = rest.slice(0, hashAt);
  const queryAt = rest.indexOf('?');
  const query = queryAt < 0 ? '' : percentEncode(rest.slice(queryAt + 1), querySet);
  if (queryAt >= 0) rest = rest.slice(0, queryAt);

  const parts: UriParts = {
    scheme: scheme[0].slice(0, -1).toLowerCase(),
    username: '',
    password: '',
    hostname: '',
    port: '',
    query,
    fragment,
  };
  if (!rest.startsWith('//')) return parts;

  const authority = rest.slice(2).split('/', 1)[0];
  const at = authority.lastIndexOf('@');
  if (at >= 0) {
    const userinfo = authority.slice(0, at);
    const colon = userinfo.indexOf(':');
    parts.username = percentEncode(colon < 0 ? userinfo : userinfo.slice(0, colon), userinfoSet);
    parts.password = colon < 0 ? '' : percentEncode(userinfo.slice(colon + 1), userinfoSet);
  }
  const hostAndPort = authority.slice(at + 1);
  // The port follows the first ":" after the closing square bracket, if any.
  // Found by two scans: a pattern anchored at the end would try every ":".
  const colon = hostAndPort.indexOf(':', hostAndPort.lastIndexOf(']') + 1);
  const hostText = colon < 0 ? hostAndPort : hostAndPort.slice(0, colon);
  const portText = colon < 0 ? '' : hostAndPort.slice(colon + 1);
  if (hostText === '' && (at >= 0 || colon >= 0)) return null;
  if (!/^[0-9]*$/.test(portText)) return null;
  if (portText !== '' && Number(portText) > 65535) return null;
  if (hostText !== '') {
    const hostname = parseHost(hostText);
    if (hostname === null) return null;
    parts.hostname = hostname;
  }
  parts.port = portText === '' ? '' : String(Number(portText));
  return parts;
}
