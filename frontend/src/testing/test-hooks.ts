// Test builds only (vite build --mode stand-in): lets an end-to-end test point
// the account-service client at the stand-in it started and drive the client
// from the page, before the screens that use it exist.
import * as api from '../api';
import { setStandInBases } from '../api/base-urls';

export interface TestHooks {
  api: typeof api;
  setStandInBases: typeof setStandInBases;
}

declare global {
  interface Window {
    __halvicorTest?: TestHooks;
  }
}

export function installTestHooks(): void {
  window.__halvicorTest = { api, setStandInBases };
}
