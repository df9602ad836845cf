import type { MessageKey } from '../i18n';
import { asciiDigits } from '../util/ascii-digits';

// The excluded destinations reach the tunnel driver as they are typed, so
// only the plain textual forms pass: dotted IPv4 without leading zeros (010
// reads as octal to some readers and as decimal to others) and IPv6 in hex
// groups, each with an optional prefix length.

const ipv4Group = /^(0|[1-9][0-9]{0,2})$/;
const ipv6Group = /^[0-9a-fA-F]{1,4}$/;
const prefixLength = /^[0-9]{1,3}$/;

function isIpv4(address: string): boolean {
  const groups = address.split('.');
  return groups.length === 4 && groups.every((group) => ipv4Group.test(group) && Number(group) <= 255);
}

const groupsOf = (side: string) => (side === '' ? [] : side.split(':'));

function isIpv6(address: string): boolean {
  const halves = address.split('::');
  if (halves.length > 2) return false;
  const groups = halves.flatMap(groupsOf);
  if (!groups.every((group) => ipv6Group.test(group))) return false;
  // "::" stands for at least one group of zeros.
  return halves.length === 2 ? groups.length <= 7 : groups.length === 8;
}

/** Whether `text` (trimmed) is an IPv4 or IPv6 address, or a subnet of one in prefix notation. */
export function isDestination(text: string): boolean {
  const [address, prefix, ...rest] = text.trim().split('/');
  if (rest.length > 0) return false;
  const longest = isIpv4(address) ? 32 : isIpv6(address) ? 128 : -1;
  if (longest < 0) return false;
  return prefix === undefined || (prefixLength.test(prefix) && Number(prefix) <= longest);
}

export type DestinationOutcome = { excludedIps: string[] } | { error: MessageKey };

/** The destination list after adding the typed `text`, stored trimmed and in ASCII digits; an exact copy is a repeat. */
export function addDestination(current: readonly string[], text: string): DestinationOutcome {
  const entry = asciiDigits(text).trim();
  if (!isDestination(entry)) return { error: 'split.invalidIp' };
  if (current.includes(entry)) return { error: 'split.duplicate' };
  return { excludedIps: [...current, entry] };
}
