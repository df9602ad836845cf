// Reading and using the program's page as a person would. The page runs in
// Chromium 102, which lacks what Playwright's visibility checks use: the DOM
// is read directly, and the mouse and keyboard act on what is on screen.
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { until } from './program.mjs';

export const text = (page, selector) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);

export const attribute = (page, selector, name) =>
  page.evaluate(([s, n]) => document.querySelector(s)?.getAttribute(n) ?? null, [selector, name]);

/** Clicks the middle of the first element `selector` finds, once it is on screen and enabled. */
export async function clickOn(page, selector, what = selector, limit = 10000) {
  const middle = await until(
    () =>
      page.evaluate((s) => {
        const element = document.querySelector(s);
        if (!element || element.disabled) return null;
        const { x, y, width, height } = element.getBoundingClientRect();
        return width > 0 && height > 0 ? { x: x + width / 2, y: y + height / 2 } : null;
      }, selector),
    `${what} can be clicked`,
    limit,
  );
  await page.mouse.click(middle.x, middle.y);
}

export async function typeInto(page, selector, value) {
  await until(() => page.evaluate((s) => document.querySelector(s) !== null, selector), `${selector} is there`);
  await page.focus(selector);
  await page.keyboard.type(value);
}

/** Fills in the sign-in screen with `account`'s mobile number and password and presses Enter. */
export async function signIn(page, { mobile, password }) {
  await typeInto(page, 'input[type=tel]', mobile);
  await typeInto(page, 'input[type=password]', password);
  await page.keyboard.press('Enter');
}

/** Writes `folder`/`name`.png once the fonts are in and the last frame is painted. */
export async function screenshot(page, folder, name) {
  await page.evaluate(() => document.fonts.ready);
  await sleep(300);
  await page.screenshot({ path: join(folder, `${name}.png`) });
}

/** After a start or a reload: points the test build of the page at the stand-in whose bases these are. */
export async function reachStandIn(page, baseUrls) {
  await page.waitForFunction(() => window.__halvicorTest !== undefined);
  await page.evaluate((bases) => window.__halvicorTest.setStandInBases(bases), baseUrls);
}

/** Reloads the page in `locale` (the choice the page keeps in local storage) and waits until it shows in it. */
export async function reloadIn(page, baseUrls, locale) {
  await page.evaluate((l) => localStorage.setItem('locale', l), locale);
  await page.reload();
  await reachStandIn(page, baseUrls);
  await until(async () => (await attribute(page, 'html', 'lang')) === locale, `the page is in ${locale}`);
}

// The title bar runs left to right in every language: its last button closes the window.
const closeButton = '[data-testid=titlebar-move-area] ~ button:last-child';

/** Presses the title bar's close button where that ends the program, which may go before the click is acknowledged. */
export const closeToTheEnd = (page) =>
  clickOn(page, closeButton, 'the close button').catch((error) => {
    if (!/has been closed/.test(error.message)) throw error;
  });

/** Presses the title bar's close button. */
export const closeWindow = (page) => clickOn(page, closeButton, 'the close button');
