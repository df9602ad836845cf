// Reading and using the program's page as a person would. The page runs in
// Chromium 102, which lacks what Playwright's visibility checks use: the DOM
// is read directly, and the mouse and keyboard act on what is on screen.
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { until } from './program.mjs';

export const text = (page, selector) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);

export const attribute = (page, selector, name) =>
  page.evaluate(([s, n]) => document.querySelector(s)?.getAttribute(n) ?? null, [selector, name]);

/**
 * Where a press would land on the first element `selector` finds, once it is
 * enabled, scrolled into view, laid out alike over two frames and not covered:
 * null until then. Arms a check that the next press lands on it.
 */
async function steadyMiddle(selector) {
  const rectOf = () => {
    const element = document.querySelector(selector);
    if (!element || element.disabled) return null;
    const { x, y, width, height } = element.getBoundingClientRect();
    return width > 0 && height > 0 ? { x, y, width, height } : null;
  };
  document.querySelector(selector)?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const before = rectOf();
  if (!before) return null;
  for (let frame = 0; frame < 2; frame++) await new Promise((next) => requestAnimationFrame(next));
  const after = rectOf();
  if (!after || Object.keys(after).some((key) => after[key] !== before[key])) return null;
  const middle = { x: after.x + after.width / 2, y: after.y + after.height / 2 };
  const hit = document.elementFromPoint(middle.x, middle.y);
  if (!hit || !document.querySelector(selector).contains(hit)) return null;
  // The press's target is fixed when the button goes down, before any handler
  // of the page can open or move something over it.
  const press = { landed: false };
  window.__halvicorPress = press;
  window.addEventListener(
    'pointerdown',
    (event) => {
      press.landed = event.target instanceof Node && !!document.querySelector(selector)?.contains(event.target);
    },
    { capture: true, once: true },
  );
  return middle;
}

/**
 * Clicks the middle of the first element `selector` finds, as a person would:
 * once it is on screen, enabled and no longer moving. A page still settling (a
 * banner arriving above, a card growing) can still move it between the look
 * and the press; a press that landed elsewhere is made again. A press that
 * ends the page counts as landed.
 */
export async function clickOn(page, selector, what = selector, limit = 10000) {
  await until(
    async () => {
      const middle = await page.evaluate(steadyMiddle, selector);
      if (!middle) return false;
      try {
        await page.mouse.click(middle.x, middle.y);
        // No record: the document was replaced since, by the press.
        return await page.evaluate(() => window.__halvicorPress?.landed ?? true);
      } catch (error) {
        // The press ended the page (a quit, a restart, a reload): it landed.
        if (page.isClosed() || /closed|destroyed|navigat/i.test(error.message)) return true;
        throw error;
      }
    },
    `${what} can be clicked`,
    limit,
  );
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
