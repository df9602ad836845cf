// Test builds only (vite build --mode stand-in): lets an end-to-end test point
// the account-service client at the stand-in it started and drive the client
// from the page, before the screens that use it exist.
import * as api from '../api';
import { setStandInBases } from '../api/base-urls';
import { emitFakeEvent, setFakeHandler, setFakeFacilityHandler, type FakeHandler } from '../shell/browser';

export interface TestHooks {
  api: typeof api;
  setStandInBases: typeof setStandInBases;
  /** Scripts the browser adapter's back end from the test. */
  backEnd: { setFakeHandler: typeof setFakeHandler; emitFakeEvent: typeof emitFakeEvent };
}

declare global {
  interface Window {
    __halvicorTest?: TestHooks;
    /**
     * Back-end commands scripted by a test before the page loads, answered
     * from the first call on; a name "facility|operation" scripts a facility.
     */
    __halvicorFakeBackEnd?: Record<string, FakeHandler>;
  }
}

export function installTestHooks(): void {
  for (const [name, handler] of Object.entries(window.__halvicorFakeBackEnd ?? {})) {
    const [facility, operation] = name.split('|');
    if (operation === undefined) setFakeHandler(name, handler);
    else setFakeFacilityHandler(facility, operation, handler);
  }
  window.__halvicorTest = { api, setStandInBases, backEnd: { setFakeHandler, emitFakeEvent } };
}
