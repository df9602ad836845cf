import { readStored, writeStored } from '../storage/local-storage';

const storageKey = 'announcementsSeen';
const kept = 50;

/** The stored ids of dismissed announcements; anything unreadable counts as none. */
export function readSeen(): number[] {
  const stored = readStored(storageKey);
  if (stored === null) return [];
  try {
    const list: unknown = JSON.parse(stored);
    return Array.isArray(list) ? list.filter((id): id is number => typeof id === 'number') : [];
  } catch {
    return [];
  }
}

/** Appends an id to the stored list, keeping only the newest entries; a failing write is lost. */
export function rememberSeen(id: number): void {
  writeStored(storageKey, JSON.stringify([...readSeen(), id].slice(-kept)));
}
