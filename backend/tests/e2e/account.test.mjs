// The account side through the real program: the offers bubble on the home
// screen, the account view, and one offer claimed on the account-service
// stand-in, which really adds its days to the plan; the account screen then
// shows the plan with them. Screenshots of the bubble, the account screen and
// both dialogs in English and in Persian go to artefacts/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { clickOn, reachStandIn, reloadIn, screenshot, signIn, text } from './page-dom.mjs';
import { startDisplay, startProgram, until } from './program.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');
const day = 86_400_000;

// The Welcome gift: seven days for the customer's active plan.
const welcomeGift = 11;
const premium = 101;

const exists = (page, selector) => page.evaluate((s) => document.querySelector(s) !== null, selector);
const serviceLine = (page, id) => text(page, `[data-testid=account-service][data-service="${id}"] [data-testid=account-service-line]`);
const daysIn = (line) => Number(/^(\d+) days left/.exec(line ?? '')?.[1]);

/** Scrolls an element of a list into the middle of its scrolling frame, so that it can be clicked. */
const bringIntoView = (page, selector) =>
  page.evaluate((s) => document.querySelector(s)?.scrollIntoView({ block: 'center' }), selector);

describe('the account side through the program', () => {
  let standIn;
  let display;
  let program;

  // The account view's navigation button by its place: its label is in the page's language.
  const openAccount = async () => {
    const { page } = program;
    await clickOn(page, 'nav > button:nth-of-type(6)', 'the account navigation button');
    await until(async () => (await page.evaluate(() => document.querySelectorAll('[data-testid=account-service]').length)) === 2, 'the account screen lists both plans', 30_000);
    await until(() => exists(page, '[data-testid=account-offers]'), 'the offers button shows', 30_000);
  };

  // The bubble, the account screen and both dialogs as they are now.
  const shootAll = async (language) => {
    const { page } = program;
    await clickOn(page, 'nav > button:nth-of-type(1)', 'the connection navigation button');
    await until(() => exists(page, '[data-testid=offers-bubble] [data-testid=gift-animation] svg'), 'the gift plays in the bubble', 30_000);
    // The gift plays for three seconds; the still at its end.
    await new Promise((resolve) => setTimeout(resolve, 3300));
    await screenshot(page, artefacts, `offers-bubble-${language}`);
    await openAccount();
    await screenshot(page, artefacts, `account-${language}`);
    await clickOn(page, '[data-testid=account-offers]', 'View offers');
    await until(() => exists(page, '[data-testid=offers-list]'), 'the offers list', 30_000);
    await screenshot(page, artefacts, `offers-${language}`);
    await page.keyboard.press('Escape');
    await until(async () => !(await exists(page, '[data-testid=offers-dialog]')), 'the offers dialog closes');
    await clickOn(page, '[data-testid=account-free-test]', 'Get a free test');
    await until(() => exists(page, '[data-testid=test-options]'), 'the free-test options', 30_000);
    await screenshot(page, artefacts, `free-test-${language}`);
    await page.keyboard.press('Escape');
    await until(async () => !(await exists(page, '[data-testid=free-test-dialog]')), 'the free-test dialog closes');
  };

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    standIn = await startStandIn();
    display = await startDisplay();
    program = await startProgram(display.name, { env: { HALVICOR_TEST_CA_FILE: standIn.caFile } });
    await reachStandIn(program.page, standIn.baseUrls);
    await reloadIn(program.page, standIn.baseUrls, 'en');
    await signIn(program.page, demoAccount);
    await until(() => text(program.page, 'nav'), 'the signed-in layout shows', 30_000);
  });

  // Each step runs even when an earlier one throws, so nothing outlives the test.
  after(async () => {
    const failures = [];
    for (const step of [() => program?.stop(), () => display?.stop(), () => standIn?.stop()]) {
      try {
        await step();
      } catch (error) {
        failures.push(error);
      }
    }
    if (failures.length) throw new AggregateError(failures, 'the test could not stop everything it started');
  });

  test('the home screen shows the offers bubble, and the account view, its offers and the free test show in English', async () => {
    await shootAll('en');
  });

  test('claiming the welcome gift adds its days to the plan, and the account screen shows them', async () => {
    const { page } = program;
    await openAccount();
    const before = await serviceLine(page, premium);
    assert.match(before, /^\d+ days left · 12 GB of 100 GB used$/);
    const kept = () => standIn.customerOf(demoAccount.mobile).services.find((s) => s.id === premium).expires_at;
    const endBefore = Date.parse(kept());

    await clickOn(page, '[data-testid=account-offers]', 'View offers');
    const claim = `[data-testid=offers-dialog] [data-campaign="${welcomeGift}"] [data-testid=offer-claim]`;
    await until(() => exists(page, claim), 'the welcome gift is offered', 30_000);
    await bringIntoView(page, claim);
    await clickOn(page, claim, 'the welcome gift\'s claim button');
    await until(() => exists(page, '[data-testid=claim-result]'), 'the claim went through', 30_000);
    assert.equal(await text(page, '[data-testid=claim-grant]'), '7 days were added');
    assert.equal(await text(page, '[data-testid=claim-service]'), 'Premium 30 days');
    await screenshot(page, artefacts, 'offer-claimed-en');

    const claims = standIn.requests.filter((r) => r.method === 'POST' && r.path === '/migration/claim');
    assert.deepEqual(claims.map((r) => r.status), [200]);
    assert.equal(Date.parse(kept()) - endBefore, 7 * day, 'the stand-in added the seven days to the plan');

    await page.keyboard.press('Escape');
    const after = await until(async () => {
      const line = await serviceLine(page, premium);
      return daysIn(line) === daysIn(before) + 7 && line;
    }, 'the account screen shows the plan with its seven more days', 30_000);
    assert.match(after, / · 12 GB of 100 GB used$/);
    // The offer is gone from the list.
    await clickOn(page, '[data-testid=account-offers]', 'View offers');
    await until(() => exists(page, '[data-testid=offers-list]'), 'the offers list', 30_000);
    assert.equal(await exists(page, `[data-campaign="${welcomeGift}"]`), false);
    await page.keyboard.press('Escape');
  });

  test('the same in Persian', async () => {
    await reloadIn(program.page, standIn.baseUrls, 'fa');
    await until(() => text(program.page, 'nav'), 'the signed-in layout shows again', 30_000);
    await shootAll('fa');
  });
});
