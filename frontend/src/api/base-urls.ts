import { BrandConfig } from '../brand/brand';
import { readStored, writeStored } from '../storage/local-storage';

const storageKey = 'apiBase';

function configuredList(): readonly string[] {
  // Test builds carry the stand-in's addresses in place of the brand's.
  if (__ACCOUNT_SERVICE_STAND_IN__ !== null) return standInList ?? __ACCOUNT_SERVICE_STAND_IN__;
  return BrandConfig.api.baseUrls.length > 0 ? BrandConfig.api.baseUrls : [BrandConfig.api.baseUrl];
}

let standInList: readonly string[] | undefined;
let list: readonly string[] | undefined;
let current = 0;

function load(): readonly string[] {
  if (list) return list;
  list = configuredList();
  const stored = readStored(storageKey);
  const index = stored === null ? -1 : list.indexOf(stored);
  current = index < 0 ? 0 : index;
  return list;
}

/** The account service's base addresses, in failover order. */
export function apiBaseList(): readonly string[] {
  return load();
}

/** The index of the address requests go to now. */
export function currentBaseIndex(): number {
  load();
  return current;
}

export function currentBase(): string {
  return load()[current];
}

/**
 * Moves on from the address at `failed` to the next one. Another request may
 * have moved already; then the index stays where that request left it. False
 * when there is nowhere to move (a single address).
 */
export function moveFromBase(failed: number): boolean {
  const bases = load();
  if (bases.length < 2) return false;
  if (current !== failed) return true;
  current = (failed + 1) % bases.length;
  writeStored(storageKey, bases[current]);
  return true;
}

function originOf(address: string): string | null {
  try {
    return new URL(address).origin;
  } catch {
    return null;
  }
}

/** Whether an origin is one of the account service's own. */
export function isServiceOrigin(origin: string): boolean {
  return load().some((base) => originOf(base) === origin);
}

/** Test builds only: the stand-in's addresses as a test started it. */
export function setStandInBases(bases: readonly string[]): void {
  standInList = [...bases];
  list = undefined;
}

/** Forgets the loaded list and index; the next use reads them again. */
export function resetBaseAddresses(): void {
  list = undefined;
  current = 0;
}
