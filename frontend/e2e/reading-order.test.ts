import { mkdirSync } from 'node:fs';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { demoAccount } from '../stand-in/index.mjs';
import { scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { pointPageAt, screenshots, useStandIn } from './support/stand-in';

// How texts of either direction read on the built page: ticket numbers, the
// sign-in reference and the service's own notices in Persian and English, and
// where each view opens.
const standIn = useStandIn();

/** Runs in the page before it loads: a driver that is ready and no tunnel. */
function answers() {
  window.__scriptedAnswers = {
    sdk_status: () => ({ installed: true, version: '1.0.3', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }),
    connection_status: () => ({ connected: false, active: false, address: null }),
  };
}

const locales = [
  { locale: 'en', support: 'Support', settings: 'Settings', connection: 'Connection' },
  { locale: 'fa', support: 'پشتیبانی', settings: 'تنظیمات', connection: 'اتصال' },
] as const;

async function shoot(page: Page, name: string) {
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: `${screenshots}${name}.png` });
}

interface Glyph {
  char: string;
  left: number;
  top: number;
}

/**
 * Where each character of the first match of `pattern` inside `container`
 * is drawn, in the text's logical order. The match may lie in one text node
 * or run over several (an isolate splits a line into elements).
 */
function glyphsOf(container: Locator, pattern: RegExp): Promise<Glyph[]> {
  return container.evaluate(
    (root, { source, flags }) => {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      const pieces: { node: Text; offset: number }[] = [];
      let text = '';
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const data = (node as Text).data;
        for (let i = 0; i < data.length; i += 1) pieces.push({ node: node as Text, offset: i });
        text += data;
      }
      const match = new RegExp(source, flags).exec(text);
      if (!match) return [];
      return [...match[0]].map((char, i) => {
        const { node, offset } = pieces[match.index + i];
        const range = document.createRange();
        range.setStart(node, offset);
        range.setEnd(node, offset + 1);
        const box = range.getBoundingClientRect();
        return { char, left: box.left, top: box.top };
      });
    },
    { source: pattern.source, flags: pattern.flags },
  );
}

/** Each character stands to the right of the one before it, on one line. */
function expectReadsLeftToRight(glyphs: Glyph[]) {
  expect(glyphs.length).toBeGreaterThan(1);
  const text = glyphs.map((g) => g.char).join('');
  for (let i = 1; i < glyphs.length; i += 1) {
    expect(glyphs[i].top, `"${text}" on one line`).toBe(glyphs[0].top);
    expect(glyphs[i].left, `"${text}" in its order`).toBeGreaterThan(glyphs[i - 1].left);
  }
}

for (const { locale, support } of locales) {
  test(`a ticket's header shows its number as written, in ${locale}`, async ({ page }) => {
    await scriptBackEnd(page, answers);
    await openSignedIn(page, standIn(), locale);
    await page.getByRole('navigation').getByRole('button', { name: support }).click();
    await page.getByTestId('ticket-row').first().click();
    const details = page.getByTestId('ticket-details');
    await expect(details).toContainText('#');
    expectReadsLeftToRight(await glyphsOf(details, /#\d+/));
    await shoot(page, `reading-ticket-header-${locale}`);
  });

  test(`the service's English notice keeps its full stop at its end, in ${locale}`, async ({ page }) => {
    await scriptBackEnd(page, answers);
    await openSignedIn(page, standIn(), locale);
    const notice = page.getByTestId('announcement');
    await expect(notice).toContainText('local stand-in.');
    expectReadsLeftToRight(await glyphsOf(notice, /stand-in\./));
    await shoot(page, `reading-notice-${locale}`);
  });

  test(`the sign-in reference never breaks inside the request id, in ${locale}`, async ({ page }) => {
    await page.addInitScript((chosen) => localStorage.setItem('locale', chosen), locale);
    await page.goto('/');
    await pointPageAt(page, standIn());
    await page.locator('input[type="tel"]').fill(demoAccount.mobile);
    await page.locator('input[type="password"]').first().fill('not the password');
    await page.locator('button[type="submit"]').click();
    const reference = page.getByTestId('login-diagnostic');
    await expect(reference).toContainText('req_');
    await shoot(page, `reading-reference-${locale}`);
    // From a phone-sized window to a wide one, the line wraps somewhere
    // different at each width; the request id and the path stay whole.
    for (let width = 320; width <= 720; width += 16) {
      await page.setViewportSize({ width, height: 720 });
      for (const part of [/req_\w+/, /\/auth\/login/, /AUTH_INVALID_CREDENTIALS/]) {
        expectReadsLeftToRight(await glyphsOf(reference, part));
      }
    }
  });
}

test('each view opens at its top, whatever the view before had scrolled to', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 480 });
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), 'en');
  const content = page.getByTestId('content');
  const nav = page.getByRole('navigation');
  const scrolled = () => content.evaluate((element) => element.scrollTop);

  for (const [from, to] of [
    ['Settings', 'Connection'],
    ['Connection', 'Settings'],
  ]) {
    await nav.getByRole('button', { name: from }).click();
    await content.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    expect(await scrolled(), `${from} scrolls`).toBeGreaterThan(0);
    await nav.getByRole('button', { name: to }).click();
    await expect.poll(scrolled, { message: `${to} after ${from}` }).toBe(0);
  }
  await expect(page.getByRole('heading', { name: 'Settings', level: 1 })).toBeInViewport();
  await shoot(page, 'reading-settings-after-scroll-en');
});
