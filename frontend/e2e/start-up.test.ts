import { mkdirSync } from 'node:fs';
import { expect, test, type Page, type Route } from '@playwright/test';
import { screenshots } from './support/stand-in';

// The first seconds of start-up as the user sees them, in both languages: what
// the engine paints before any of the page's script has run, then the screen
// once the script has taken it over, once the fonts are in.
type Locale = 'en' | 'fa';

/** Holds every script of the page's own until `release` is called. */
async function holdScripts(page: Page) {
  const held: Route[] = [];
  let released = false;
  await page.route(/\/assets\/.*\.js$/, (route) => {
    if (released) void route.continue();
    else held.push(route);
  });
  return async () => {
    released = true;
    await Promise.all(held.splice(0).map((route) => route.continue()));
  };
}

async function shoot(page: Page, name: string) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  mkdirSync(screenshots, { recursive: true });
  // Transitions finished, as a person looking a moment later sees them.
  await page.screenshot({ path: `${screenshots}${name}.png`, animations: 'disabled' });
}

for (const { locale, theme } of [
  { locale: 'fa', theme: 'light' },
  { locale: 'en', theme: 'dark' },
] as const satisfies readonly { locale: Locale; theme: string }[]) {
  test(`start-up in ${locale}, ${theme}: the first paint, then the sign-in form the script takes over`, async ({ page }) => {
    await page.addInitScript(
      ([l, t]) => {
        localStorage.setItem('locale', l);
        localStorage.setItem('settings', JSON.stringify({ theme: t }));
        // The last run ended signed out.
        localStorage.setItem('signedIn', '0');
      },
      [locale, theme],
    );
    const errors: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    const release = await holdScripts(page);
    // The document's load waits for the held scripts.
    await page.goto('/', { waitUntil: 'commit' });
    await expect(page.getByTestId('window-title')).toHaveText('Halvicor');
    // The sign-in form is the first paint, focused, before any of the page's script.
    await expect(page.locator('input[type="tel"]')).toBeFocused();
    await shoot(page, `start-up-${locale}-1-before-script`);

    await release();
    await page.waitForFunction(() => '__halvicorTest' in window);
    const mobile = page.locator('input[type="tel"]');
    await expect(mobile).toBeFocused();
    await shoot(page, `start-up-${locale}-2-script-ran`);
    // A screen the page could not take over as written is a recoverable error,
    // told on the console; the page's other complaints (no updater, no
    // account service in this browser) are not this test's.
    expect(errors.filter((text) => /react|hydrat/i.test(text))).toEqual([]);

    // The page's script began only after the engine painted.
    const order = await page.evaluate(() => ({
      paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
      script: performance.getEntriesByName('halvicor:script-start', 'mark')[0]?.startTime,
    }));
    expect(order.script).toBeGreaterThan(order.paint!);
  });
}

test("what is typed into the form before the page's script runs stays, and counts", async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('locale', 'en'));
  const release = await holdScripts(page);
  await page.goto('/', { waitUntil: 'commit' });
  await expect(page.locator('input[type="tel"]')).toBeFocused();
  await page.keyboard.type('0912 345');
  await page.locator('input[type="password"]').click();
  await page.keyboard.type('secret');
  // The written form cannot be sent before the page is there to send it: the
  // browser's own submission would reload the page and lose what was typed.
  await page.keyboard.press('Enter');

  await release();
  await page.waitForFunction(() => '__halvicorTest' in window);
  await expect(page.locator('input[type="tel"]')).toHaveValue('0912 345');
  await expect(page.locator('input[type="password"]')).toHaveValue('secret');
  await expect(page.locator('input[type="password"]')).toBeFocused();
  await expect(page.getByRole('button', { name: 'Log in', exact: true })).toBeEnabled();
});
