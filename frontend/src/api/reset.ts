import { resetBaseAddresses } from './base-urls';
import { resetFailures } from './failures';
import { resetRefreshState } from './refresh';
import { resetSessionState } from './session';
import { resetSessionStore } from './session-store';

/** Forgets everything the client keeps for the run, as a new page would (tests). */
export function resetAccountClient(): void {
  resetBaseAddresses();
  resetFailures();
  resetRefreshState();
  resetSessionState();
  resetSessionStore();
}
