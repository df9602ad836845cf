// The benchmark's sign-in form observer: it notes the form only once its
// field could take input on screen, never while the field is in the document
// but hidden, disabled or elsewhere. Each page starts with the field held
// back one way; the observer must wait, then note the field once a script of
// the page lets it show. Put in after the form showed, it must say that its
// time is only that of its first look.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { formReadyExpression, formReadyObserver } from '../../bench/lib/form-ready.mjs';

const field = (attributes = '') => `<form><input type="tel" ${attributes}></form>`;

// body: the page; release: what the page's script later does to show the field.
const heldBack = [
  { name: 'not yet in the document', body: '<main></main>', release: `document.querySelector('main').innerHTML = '${field()}'` },
  { name: 'in a container not displayed', body: `<div style="display:none">${field()}</div>`, release: `document.querySelector('div').style.display = ''` },
  { name: 'hidden', body: `<div style="visibility:hidden">${field()}</div>`, release: `document.querySelector('div').style.visibility = ''` },
  { name: 'in a container still transparent', body: `<div style="opacity:0">${field()}</div>`, release: `document.querySelector('div').style.opacity = '1'` },
  { name: 'disabled', body: field('disabled'), release: `document.querySelector('input').disabled = false` },
  { name: 'read-only', body: field('readonly'), release: `document.querySelector('input').readOnly = false` },
  { name: 'in a disabled group', body: `<form><fieldset disabled><input type="tel"></fieldset></form>`, release: `document.querySelector('fieldset').disabled = false` },
  { name: 'inert', body: `<div inert>${field()}</div>`, release: `document.querySelector('div').removeAttribute('inert')` },
  { name: 'off the screen', body: `<div style="transform:translateX(-5000px)">${field()}</div>`, release: `document.querySelector('div').style.transform = ''` },
  { name: 'of no size', body: field('style="width:0;height:0;padding:0;border:0"'), release: `document.querySelector('input').removeAttribute('style')` },
];

const page = (body) => `data:text/html,${encodeURIComponent(`<!doctype html><html><body>${body}</body></html>`)}`;

// Two frames: the observer has looked at what the page showed by then.
const framesLater = (tab) => tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

describe("the benchmark's sign-in form observer", () => {
  let browser;
  let tab;

  before(async () => {
    browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium' });
    tab = await browser.newPage();
    await tab.addInitScript({ content: formReadyObserver });
  });
  after(() => browser?.close());

  for (const { name, body, release } of heldBack) {
    test(`a field ${name} is noted only once it shows`, async () => {
      await tab.goto(page(body));
      await framesLater(tab);
      assert.equal(await tab.evaluate(formReadyExpression), null, 'not noted while held back');
      const before = await tab.evaluate(() => performance.now());
      await tab.evaluate(release);
      await tab.waitForFunction(formReadyExpression, null, { timeout: 30_000 });
      const note = await tab.evaluate(formReadyExpression);
      assert.equal(note.watched, true);
      assert.equal(note.exact, true);
      assert.ok(note.readyAt >= before, 'noted after it was let show');
    });
  }

  test('a field outside any form is not the sign-in form', async () => {
    await tab.goto(page('<input type="tel">'));
    await framesLater(tab);
    assert.equal(await tab.evaluate(formReadyExpression), null);
  });

  describe('put into a document already there', () => {
    let late;
    before(async () => (late = await browser.newPage()));
    after(() => late?.close());

    test('before the form shows, it times the form exactly', async () => {
      await late.goto(page(field('disabled')));
      await late.evaluate(formReadyObserver);
      await framesLater(late);
      await late.evaluate(`document.querySelector('input').disabled = false`);
      await late.waitForFunction(formReadyExpression, null, { timeout: 30_000 });
      assert.equal((await late.evaluate(formReadyExpression)).exact, true);
    });

    test('after the form showed, it says its time is only that of its first look', async () => {
      await late.goto(page(field()));
      assert.deepEqual(await late.evaluate(formReadyExpression), { watched: false, readyAt: null, exact: false });
      await late.evaluate(formReadyObserver);
      await late.waitForFunction(formReadyExpression, null, { timeout: 30_000 });
      const note = await late.evaluate(formReadyExpression);
      assert.equal(note.watched, true);
      assert.equal(note.exact, false);
    });
  });
});
