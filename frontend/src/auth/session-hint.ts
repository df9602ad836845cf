import { readStored, removeStored, writeStored } from '../storage/local-storage';

// Whether the last run ended signed in, kept beside the language and theme so
// that the document can show the right first screen before any session is
// read: the sign-in form for one signed out, the frame with its spinner for
// one whose session the back end still has to open. Only a yes or no is kept
// here; the session itself stays with the back end's store.
const key = 'signedIn';

/** Whether a stored session is to be expected at start. */
export function expectsSession(): boolean {
  return readStored(key) === '1';
}

export function noteSession(present: boolean): void {
  if (present) writeStored(key, '1');
  else removeStored(key);
}
