// The end-to-end tests' press: it must land on the element it names or say
// that it could not, never press whatever happens to be there. Each page has
// one button that counts its clicks, held out of reach one way.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { clickOn } from './page-dom.mjs';

const button = '<button id="target" onclick="window.clicks = (window.clicks ?? 0) + 1">Go</button>';
const page = (body) => `data:text/html,${encodeURIComponent(`<!doctype html><html><body style="margin:0">${body}</body></html>`)}`;

// A banner that arrives above the button as the pointer comes to it: the
// button moves between the look and the press, as when a reply lands late.
const arrivesAbove = `<div id="notices"></div>${button}
<script>
  addEventListener('mousemove', () => {
    document.querySelector('#notices').innerHTML = '<p style="height:200px;margin:0">New release</p>';
  }, { once: true });
</script>`;

const reachable = [
  { name: 'moved down by a banner as the pointer arrives', body: arrivesAbove },
  { name: 'below the end of a scrolling area', body: `<main style="height:300px;overflow-y:auto"><div style="height:3000px"></div>${button}</main>` },
];

const unreachable = [
  { name: 'covered by a layer', body: `${button}<div style="position:fixed;inset:0;background:#0003"></div>` },
  { name: 'disabled', body: button.replace('<button', '<button disabled') },
  { name: 'of no size', body: button.replace('<button', '<button style="display:none"') },
];

describe("the end-to-end tests' press", () => {
  let browser;
  let tab;

  before(async () => {
    browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium' });
    tab = await browser.newPage({ viewport: { width: 600, height: 400 } });
  });
  after(() => browser?.close());

  const clicks = () => tab.evaluate(() => window.clicks ?? 0);

  for (const { name, body } of reachable) {
    test(`reaches a button ${name}, once`, async () => {
      await tab.goto(page(body));
      await clickOn(tab, '#target', 'the button', 30_000);
      assert.equal(await clicks(), 1);
    });
  }

  for (const { name, body } of unreachable) {
    test(`says a button ${name} cannot be clicked and presses nothing`, async () => {
      await tab.goto(page(body));
      await assert.rejects(clickOn(tab, '#target', 'the button', 500), /timed out waiting until the button can be clicked/);
      assert.equal(await clicks(), 0);
    });
  }
});
