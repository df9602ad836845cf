import { mkdirSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { screenshots } from './support/stand-in';

// Telemetry may post to the provider (blocked here, so nothing leaves the
// machine); everything the page loads must come from its own files, served
// wherever this run serves them.
async function recordForeignLoads(page: Page): Promise<string[]> {
  const origin = new URL(test.info().project.use.baseURL!).origin;
  const isForeign = (url: URL) => url.origin !== origin && url.protocol !== 'data:';
  const foreign: string[] = [];
  await page.route(isForeign, (route) => route.abort());
  page.on('request', (request) => {
    const posted = ['fetch', 'xhr', 'beacon'].includes(request.resourceType());
    if (!posted && isForeign(new URL(request.url()))) foreign.push(request.url());
  });
  return foreign;
}

const rootAttributes = (page: Page) =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    direction: getComputedStyle(document.body).direction,
    font: getComputedStyle(document.body).fontFamily,
  }));

test('the first paint is right to left in Persian before any script runs', async ({ browser }) => {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  const foreign = await recordForeignLoads(page);
  await page.goto('/');
  expect(await rootAttributes(page)).toMatchObject({ lang: 'fa', dir: 'rtl', direction: 'rtl' });
  expect(foreign).toEqual([]);
  await context.close();
});

// The page's own script never arrives here: what shows is the frame written
// into the document and the inline script that gives it the stored choices.
for (const { locale, theme, dir, dark, bar } of [
  { locale: 'fa', theme: 'light', dir: 'rtl', dark: false, bar: 'rgb(250, 250, 250)' },
  { locale: 'en', theme: 'dark', dir: 'ltr', dark: true, bar: 'rgb(23, 23, 23)' },
] as const) {
  test(`before the page's script has run, the window's frame shows in ${locale}, ${theme}`, async ({ page }) => {
    const foreign = await recordForeignLoads(page);
    await page.route(/\/assets\/.*\.js$/, (route) => route.abort());
    await page.addInitScript(
      ([l, t]) => {
        localStorage.setItem('locale', l);
        localStorage.setItem('settings', JSON.stringify({ theme: t }));
      },
      [locale, theme],
    );
    await page.goto('/');
    await expect(page.getByTestId('window-title')).toHaveText('Halvicor');
    await expect(page.getByRole('status')).toBeVisible();
    const shown = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      dir: document.documentElement.dir,
      dark: document.documentElement.classList.contains('dark'),
      bar: getComputedStyle(document.querySelector('[data-testid=titlebar-move-area]')!.parentElement!).backgroundColor,
      app: '__halvicorTest' in window,
    }));
    expect(shown).toEqual({ lang: locale, dir, dark, bar, app: false });
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: `${screenshots}first-frame-${locale}.png` });
    expect(foreign).toEqual([]);
  });
}

test('starts in Persian right to left with its own font, and switches to English left to right', async ({ page }) => {
  const foreign = await recordForeignLoads(page);
  await page.goto('/');
  await expect(page.getByTestId('window-title')).toHaveText('Halvicor');
  expect(await rootAttributes(page)).toMatchObject({ lang: 'fa', dir: 'rtl', direction: 'rtl' });
  expect((await rootAttributes(page)).font).toMatch(/^"Vazirmatn Variable"/);
  const persianFont = await page.evaluate(async () => {
    await document.fonts.load('16px "Vazirmatn Variable"', 'فارسی');
    return document.fonts.check('16px "Vazirmatn Variable"', 'فارسی');
  });
  expect(persianFont).toBe(true);

  await page.evaluate(() => localStorage.setItem('locale', 'en'));
  await page.reload();
  await expect(page.getByTestId('window-title')).toHaveText('Halvicor');
  expect(await rootAttributes(page)).toMatchObject({ lang: 'en', dir: 'ltr', direction: 'ltr' });
  expect((await rootAttributes(page)).font).toMatch(/^"Roboto Variable"/);
  expect(await page.evaluate(() => localStorage.getItem('locale'))).toBe('en');

  expect(foreign).toEqual([]);
});

test('paints the light and dark colour tokens', async ({ page }) => {
  await recordForeignLoads(page);
  const colours = () =>
    page.evaluate(() => ({
      dark: document.documentElement.classList.contains('dark'),
      background: getComputedStyle(document.body).backgroundColor,
      foreground: getComputedStyle(document.body).color,
    }));
  await page.goto('/');
  expect(await colours()).toEqual({ dark: false, background: 'rgb(255, 255, 255)', foreground: 'rgb(10, 10, 10)' });
  // The page's script comes after the first paint, and may come after the
  // document's load: it stores its settings as it starts, so the test's own
  // goes in after that.
  await page.waitForFunction(() => window.__halvicorStarted === true);

  await page.evaluate(() => localStorage.setItem('settings', JSON.stringify({ theme: 'dark' })));
  await page.reload();
  await expect.poll(colours).toEqual({ dark: true, background: 'rgb(10, 10, 10)', foreground: 'rgb(250, 250, 250)' });
});

test('follows the system appearance while the theme is "system"', async ({ page }) => {
  await recordForeignLoads(page);
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.goto('/');
  await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
  await page.emulateMedia({ colorScheme: 'light' });
  await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
});
