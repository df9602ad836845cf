// The user's close and the tray menu on a real desktop: the close button of
// the page's own title bar with and without a system tray on the display, and
// the tray menu in the page's languages, read off the screen. Pictures of the
// two menus go to artefacts/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  chooseTrayItem,
  itemInk,
  movePointerAway,
  openTrayMenu,
  pressKey,
  programWindows,
  screenPixels,
  startTrayHost,
  trayIcon,
  writePng,
} from './desktop.mjs';
import { attribute, closeToTheEnd, closeWindow } from './page-dom.mjs';
import { startDisplay, startProgram, until } from './program.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');

const whyLine = /window: closing the window quits because no system tray is available\n/g;

const mainWindowShown = (display) => programWindows(display).some((w) => w.width >= 880 && w.height >= 620);

describe('the close button and the tray menu on the desktop', () => {
  let display;
  let trayHost;
  let program;

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    display = await startDisplay({ framebuffer: true });
  });

  after(async () => {
    await program?.stop();
    trayHost?.stop();
    display?.stop();
  });

  // A close that only hid the window would leave the program running: the wait for its end is bounded.
  test('without a system tray the close button ends the program and says why', { timeout: 60_000 }, async () => {
    program = await startProgram(display.name);
    await closeToTheEnd(program.page);
    assert.equal(await program.exited, 0);
    assert.equal(program.log().match(whyLine)?.length, 1, program.log());
    assert.doesNotMatch(program.output(), /Release of profile requested/);
  });

  test('with a system tray the same close hides the window, and the program runs on', async () => {
    trayHost = await startTrayHost(display.name);
    program = await startProgram(display.name);
    await trayIcon(display.name);
    await closeWindow(program.page);
    await until(() => !mainWindowShown(display.name), 'the window hides');
    const ended = await Promise.race([program.exited.then(() => true), sleep(1500).then(() => false)]);
    assert.equal(ended, false, 'the program runs on');
    assert.doesNotMatch(program.log(), /window: /);

    await chooseTrayItem(display.name, 0);
    await until(() => mainWindowShown(display.name), 'Show brings the window back');
    await chooseTrayItem(display.name, 1);
    assert.equal(await program.exited, 0);
  });

  test("the tray menu reads right to left with the page's Persian labels, left to right in English", async () => {
    program = await startProgram(display.name);
    await trayIcon(display.name);
    const { page } = program;

    // Where the text of Show (the longer label) and of Quit begins and ends;
    // the page may still be sending its labels, so the menu is read until it
    // has the expected layout.
    const menuOnScreen = async (name) => {
      const menu = await openTrayMenu(display.name);
      movePointerAway(display.name);
      await sleep(300);
      const [show, quit] = itemInk(display, menu);
      writePng(join(artefacts, `${name}.png`), screenPixels(display, menu));
      pressKey(display.name, 'Escape');
      await until(() => !programWindows(display.name).some((w) => w.id === menu.id), 'the menu closes');
      return { show, quit };
    };
    const near = (a, b) => Math.abs(a - b) <= 2;

    assert.equal(await attribute(page, 'html', 'lang'), 'fa');
    const persian = await until(async () => {
      const ink = await menuOnScreen('tray-menu-fa');
      return near(ink.show.right, ink.quit.right) && ink;
    }, 'the items end at the right edge', 20000);
    const order = (ink) => `Show first, then the shorter Quit: ${JSON.stringify(ink)}`;
    assert.ok(persian.quit.left - persian.show.left > 20, order(persian));

    await page.evaluate(() => localStorage.setItem('locale', 'en'));
    await page.reload();
    const english = await until(async () => {
      const ink = await menuOnScreen('tray-menu-en');
      return near(ink.show.left, ink.quit.left) && ink;
    }, 'the items begin at the left edge', 20000);
    assert.ok(english.show.right - english.quit.right > 20, order(english));
  });
});
