import { sessionStoreFile } from '../generated/shared-values';
import { getShell } from '../shell';

// The session's store file of the desktop shell: opened once, and every
// change written at once (the store writes each set and delete atomically).
// The program reads it too, as it serves the page document.

const path = sessionStoreFile;
let opened: Promise<unknown> | undefined;

function open(): Promise<unknown> {
  opened ??= getShell()
    .facility('store', 'load', { path })
    .catch((error: unknown) => {
      opened = undefined;
      throw error;
    });
  return opened;
}

export async function storedValue(key: string): Promise<unknown> {
  await open();
  const answer = await getShell().facility<{ exists: boolean; value: unknown }>('store', 'get', { path, key });
  return answer.exists ? answer.value : undefined;
}

export async function storeValue(key: string, value: unknown): Promise<void> {
  await open();
  await getShell().facility('store', 'set', { path, key, value });
}

export async function deleteValue(key: string): Promise<void> {
  await open();
  await getShell().facility('store', 'delete', { path, key });
}

// Tokens are kept with the system's per-user data protection. A stored token
// without the marker is a plain one from before: read as it is.
const protectedMarker = 'protected:v1:';

export function protectToken(token: string): Promise<string> {
  return getShell().facility<string>('store', 'protect', { text: token });
}

export function revealToken(stored: string): Promise<string> {
  if (!stored.startsWith(protectedMarker)) return Promise.resolve(stored);
  return getShell().facility<string>('store', 'unprotect', { text: stored });
}

/** Forgets that the file was opened (tests start from a new store). */
export function resetSessionStore(): void {
  opened = undefined;
}
