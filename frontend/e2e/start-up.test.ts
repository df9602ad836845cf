import { mkdirSync } from 'node:fs';
import { expect, test, type Page, type Route } from '@playwright/test';
import { storedSessionMetaName } from '../src/generated/shared-values';
import { fontFilesOf } from '../src/i18n/font-files';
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

/** Serves the page document as the program does when it finds `mark` in the session store. */
async function serveMarked(page: Page, mark: string) {
  await page.route(
    (url) => url.pathname === '/' || url.pathname === '/index.html',
    async (route) => {
      const response = await route.fetch();
      const unread = `<meta name="${storedSessionMetaName}" content="unread">`;
      const body = await response.text();
      expect(body).toContain(unread);
      await route.fulfill({ response, body: body.replace(unread, `<meta name="${storedSessionMetaName}" content="${mark}">`) });
    },
  );
}

/** Starts the page with `locale` and `theme` stored; gathers the errors it reports. */
async function startIn(page: Page, locale: Locale, theme: string): Promise<string[]> {
  await page.addInitScript(
    ([l, t]) => {
      localStorage.setItem('locale', l);
      localStorage.setItem('settings', JSON.stringify({ theme: t }));
    },
    [locale, theme],
  );
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  return errors;
}

/** The font files the page asks for, one entry per request. */
function fontRequests(page: Page): string[] {
  const requested: string[] = [];
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/fonts/')) requested.push(path);
  });
  return requested;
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
  test(`start-up in ${locale}, ${theme}: the first paint, then the sign-in form once the session is read`, async ({ page }) => {
    const errors = await startIn(page, locale, theme);
    const fonts = fontRequests(page);
    const release = await holdScripts(page);
    // The document's load waits for the held scripts.
    await page.goto('/', { waitUntil: 'commit' });
    // Before any of the page's script: the window's frame with its spinner.
    await expect(page.getByTestId('window-title')).toHaveText('Halvicor');
    await expect(page.getByRole('status')).toBeVisible();
    await expect(page.locator('form')).toHaveCount(0);
    await shoot(page, `start-up-${locale}-1-before-script`);

    await release();
    await page.waitForFunction(() => window.__halvicorStarted === true);
    const mobile = page.locator('input[type="tel"]');
    await expect(mobile).toBeFocused();
    await shoot(page, `start-up-${locale}-2-script-ran`);
    // The fonts asked for from the head are the ones the stylesheet's faces
    // took: each of the language's files fetched once, no other.
    expect(fonts.sort()).toEqual([...fontFilesOf[locale]].sort());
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

for (const { locale, theme, submit } of [
  { locale: 'fa', theme: 'light', submit: 'ورود' },
  { locale: 'en', theme: 'dark', submit: 'Log in' },
] as const) {
  test(`start-up in ${locale}, ${theme}, no session stored: the sign-in form is the first paint and takes typing before the script`, async ({
    page,
  }) => {
    const errors = await startIn(page, locale, theme);
    await serveMarked(page, 'absent');
    const release = await holdScripts(page);
    await page.goto('/', { waitUntil: 'commit' });

    // Before any of the page's script: the frame with the form, its first field focused.
    const mobile = page.locator('input[type="tel"]');
    await expect(mobile).toBeFocused();
    await expect(page.getByTestId('window-title')).toHaveText('Halvicor');
    await expect(page.getByRole('status')).toHaveCount(0);
    await shoot(page, `start-up-${locale}-no-session-1-before-script`);
    await page.keyboard.type('09120000000');
    // Enter before the script has taken the form over neither sends nor reloads it.
    await page.keyboard.press('Enter');

    await release();
    await page.waitForFunction(() => window.__halvicorStarted === true);
    await expect(mobile).toHaveValue('09120000000');
    await expect(page.getByRole('button', { name: submit, exact: true })).toBeEnabled();
    await shoot(page, `start-up-${locale}-no-session-2-script-ran`);
    expect(errors.filter((text) => /react|hydrat/i.test(text))).toEqual([]);
    expect(page.url()).not.toContain('?');
  });
}
