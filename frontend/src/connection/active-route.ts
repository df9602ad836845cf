import { readStored, removeStored, writeStored } from '../storage/local-storage';
import { isRecord } from '../util/is-record';
import type { ConnectionRoute } from './types';

// The route of the live connection, kept so that a reloaded page can show it.
const storageKey = 'activeRoute';

export interface ActiveRoute {
  route: ConnectionRoute;
  since: number;
}

export function writeActiveRoute(record: ActiveRoute): void {
  writeStored(storageKey, JSON.stringify(record));
}

export function removeActiveRoute(): void {
  removeStored(storageKey);
}

/** The stored record; anything unreadable counts as nothing stored. */
export function readActiveRoute(): { route: ConnectionRoute | null; since: number | null } {
  let parsed: unknown = null;
  try {
    parsed = JSON.parse(readStored(storageKey) ?? 'null');
  } catch {
    // a damaged record is no record
  }
  if (!isRecord(parsed)) return { route: null, since: null };
  const route = isRecord(parsed.route) && typeof parsed.route.kind === 'string' ? (parsed.route as unknown as ConnectionRoute) : null;
  const since = typeof parsed.since === 'number' && Number.isFinite(parsed.since) ? parsed.since : null;
  return { route, since };
}
