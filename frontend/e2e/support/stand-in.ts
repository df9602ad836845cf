import { fileURLToPath } from 'node:url';
import { test, type Page } from '@playwright/test';
import { startStandIn, type StandIn } from '../../stand-in/index.mjs';

export const screenshots = fileURLToPath(new URL('../../artifacts/screenshots/', import.meta.url));

/**
 * Runs a fresh account-service stand-in on free loopback ports around each
 * test of the calling file (its own certificate authority, hence the ignored
 * errors); the returned function gives the running one.
 */
export function useStandIn(): () => StandIn {
  let standIn: StandIn | undefined;
  test.use({ ignoreHTTPSErrors: true });
  test.beforeEach(async () => {
    standIn = await startStandIn({ ports: [0, 0, 0] });
  });
  test.afterEach(async () => {
    await standIn?.stop();
    standIn = undefined;
  });
  return () => {
    if (!standIn) throw new Error('the stand-in runs only inside a test');
    return standIn;
  };
}

/** Sends the test build's account-service requests to the stand-in. */
export async function pointPageAt(page: Page, standIn: StandIn) {
  await page.waitForFunction(() => window.__halvicorTest !== undefined);
  await page.evaluate((bases) => window.__halvicorTest!.setStandInBases(bases), standIn.baseUrls);
}
