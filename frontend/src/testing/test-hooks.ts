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
    /** Set once the page has taken its first screen over and its parts have started. */
    __halvicorStarted?: true;
  }
}

/**
 * Answers the page's commands as the test scripted them before the page loaded,
 * and hands the test its hooks; runs before the page's first render, so a test
 * can point the client at its stand-in before the page's first requests.
 */
export function installTestHooks(): void {
  window.__halvicorTest = { api, setStandInBases, backEnd: { setFakeHandler, emitFakeEvent } };
  for (const [name, handler] of Object.entries(window.__halvicorFakeBackEnd ?? {})) {
    const [facility, operation] = name.split('|');
    if (operation === undefined) setFakeHandler(name, handler);
    else setFakeFacilityHandler(facility, operation, handler);
  }
}

/**
 * Tells the test the page has taken its first screen over, so a test that
 * waits for it finds the page rendered, listening and its settings stored.
 */
export function markPageStarted(): void {
  window.__halvicorStarted = true;
  window.dispatchEvent(new Event('halvicor:started'));
}
