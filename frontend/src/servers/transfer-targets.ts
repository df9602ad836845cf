import type { Identifier } from '../settings';
import { isRecord } from '../util/is-record';
import type { Tone } from './tones';

/** A server the service can move to. */
export interface TransferServer {
  id: Identifier;
  title?: string | null;
  type?: string | null;
  selectable: boolean;
  unavailable_reason?: string | null;
  occupancy_label?: string | null;
  health_label?: string | null;
  /** From 0 to 100. */
  occupancy_percent?: number | null;
}

export interface TransferCountry {
  country_code: string;
  country_name: string;
  servers: TransferServer[];
}

export interface TransferTargets {
  available: boolean;
  unavailable_reason: string;
  max_changes_per_month: number | null;
  monthly_change_count: number;
  cooldown_until: string | null;
  countries: TransferCountry[];
}

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);
const textOrNull = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const numberOrNull = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** The targets answer with its optional parts filled in; anything unreadable counts as unavailable. */
export function readTransferTargets(answer: unknown): TransferTargets {
  const fields = isRecord(answer) ? answer : {};
  return {
    available: fields.available === true,
    unavailable_reason: textOrNull(fields.unavailable_reason) ?? '',
    max_changes_per_month: numberOrNull(fields.max_changes_per_month),
    monthly_change_count: numberOrNull(fields.monthly_change_count) ?? 0,
    cooldown_until: textOrNull(fields.cooldown_until),
    countries: listOf<TransferCountry>(fields.countries)
      .filter(isRecord)
      .map((country) => ({ ...country, servers: listOf<TransferServer>(country.servers).filter(isRecord) })),
  };
}

/** Its title; else its type, "-" and id; else "#" and id. */
export function serverLabel(server: TransferServer): string {
  if (server.title) return server.title;
  if (server.type) return `${server.type}-${server.id}`;
  return `#${server.id}`;
}

/** The end of a cooldown still in force, else null (also for an unreadable time). */
export function cooldownEnd(targets: Pick<TransferTargets, 'cooldown_until'>, now = Date.now()): number | null {
  const end = targets.cooldown_until === null ? NaN : Date.parse(targets.cooldown_until);
  return end > now ? end : null;
}

/** Occupancy, then health, then why it cannot be chosen; empty parts dropped. */
export function serverDetail(server: TransferServer): string {
  const reason = server.selectable ? null : server.unavailable_reason;
  return [server.occupancy_label, server.health_label, reason].filter((part) => !!part).join(' · ');
}

export function occupancyTone(percent: number): Tone {
  if (percent >= 95) return 'red';
  if (percent >= 80) return 'amber';
  return 'muted';
}
