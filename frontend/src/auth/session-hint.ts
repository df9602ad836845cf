import { settingsStorageKey } from '../settings/stored-settings';
import { readStored, writeStored } from '../storage/local-storage';

// Whether the last run ended signed in, kept beside the language and theme so
// that the document can show the right first screen before any session is
// read: the sign-in form for one signed out, the frame with its spinner for
// one whose session the back end still has to open. Only a yes or no is kept
// here; the session itself stays with the back end's store.
const key = 'signedIn';

/** Whether a stored session is to be expected at start. */
export function expectsSession(): boolean {
  const noted = readStored(key);
  if (noted !== null) return noted === '1';
  // Nothing noted: either the first run, which has no session, or the first
  // since an update from a version that noted nothing and may have left one.
  // Every earlier run stored its settings.
  return readStored(settingsStorageKey) !== null;
}

export function noteSession(present: boolean): void {
  writeStored(key, present ? '1' : '0');
}
