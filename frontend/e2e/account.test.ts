import { mkdirSync } from 'node:fs';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { demoAccount } from '../stand-in/index.mjs';
import { scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { pointPageAt, screenshots, useStandIn } from './support/stand-in';

// The account screen, the offers and the free test of the test build against
// the account-service stand-in, whose claims really change the services.
const standIn = useStandIn();

const day = 86_400_000;
const gib = 1024 ** 3;

/** Runs in the page before it loads: a driver that is ready and no tunnel. */
function answers() {
  window.__scriptedAnswers = {
    sdk_status: () => ({ installed: true, version: '1.0.3', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }),
    connection_status: () => ({ connected: false, active: false, address: null }),
  };
}

/** Gives the demo customer a second active plan, so offers may go from one plan to another. */
function addStandardPlan() {
  standIn().customerOf(demoAccount.mobile).services.push({
    id: 103,
    title: 'Standard',
    type_label: 'Standard 30 days',
    status: 'active',
    is_test: false,
    expires_at: new Date(Date.now() + 10 * day).toISOString(),
    traffic: { unlimited: false, total_bytes: 50 * gib, used_bytes: 5 * gib, remaining_bytes: 45 * gib },
    renewal: { url: 'https://www.pelvane.example/renew/103', near_expiry: true },
    connections: [],
  });
}

const navigateTo = (page: Page, label: string) => page.getByRole('navigation').getByRole('button', { name: label }).click();

async function shoot(page: Page, name: string) {
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: `${screenshots}${name}.png` });
}

const serviceRow = (page: Page, id: number) => page.locator(`[data-testid=account-service][data-service="${id}"]`);
const lineOf = (page: Page, id: number) => serviceRow(page, id).getByTestId('account-service-line');

/** Claims the offer of `campaign`, answers each step with the choice named, and reads the result. */
async function claimOffer(page: Page, campaign: number, picks: { step: string; choice: string }[]) {
  await page.getByTestId('account-offers').click();
  const dialog = page.getByTestId('offers-dialog');
  await dialog.locator(`[data-campaign="${campaign}"]`).getByTestId('offer-claim').click();
  for (const { step, choice } of picks) {
    await expect(dialog.getByTestId('claim-step')).toHaveAttribute('data-step', step);
    await dialog.getByTestId('claim-choice').filter({ hasText: choice }).click();
  }
  await expect(dialog.getByTestId('claim-result')).toBeVisible();
  const result = { grant: await dialog.getByTestId('claim-grant').textContent(), service: await dialog.getByTestId('claim-service').textContent() };
  await dialog.getByRole('button', { name: 'Close' }).first().click();
  await expect(dialog).toHaveCount(0);
  return result;
}

const daysIn = async (line: Locator) => Number(/^(\d+) days left/.exec((await line.textContent()) ?? '')?.[1]);

test('claims offers through the service, source and destination steps, and the account screen shows the changes', async ({ page }) => {
  // Three claims, each with its dialog and the refreshed screen.
  test.slow();
  addStandardPlan();
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), 'en');

  const bubble = page.getByTestId('offers-bubble');
  await expect(bubble).toContainText("We've got a gift for you");
  await expect(bubble.getByTestId('gift-animation').locator('svg')).toBeVisible();

  await navigateTo(page, 'Account');
  await expect(page.getByTestId('profile-card')).toContainText(demoAccount.mobile);
  await expect(lineOf(page, 101)).toHaveText('20 days left · 12 GB of 100 GB used');
  await expect(lineOf(page, 103)).toHaveText('10 days left · 5 GB of 50 GB used');
  const premiumDays = await daysIn(lineOf(page, 101));

  // Bonus days on two claimable plans (the expired one is blocked): which plan gets them.
  expect(await claimOffer(page, 21, [{ step: 'service', choice: 'Standard' }])).toEqual({ grant: '7 days were added', service: 'Standard 30 days' });
  await expect(lineOf(page, 103)).toHaveText('17 days left · 5 GB of 50 GB used');

  // Traffic offered on both plans: whose offer it is; the other plan receives it.
  expect(await claimOffer(page, 22, [{ step: 'source', choice: 'Premium' }])).toEqual({ grant: '20 GB of traffic was added', service: 'Standard 30 days' });
  await expect(lineOf(page, 103)).toHaveText('17 days left · 5 GB of 70 GB used');

  // The expired plan's move: which of the two active plans receives it.
  expect(await claimOffer(page, 23, [{ step: 'destination', choice: 'Premium' }])).toEqual({ grant: '30 days were added', service: 'Premium 30 days' });
  await expect.poll(() => daysIn(lineOf(page, 101))).toBe(premiumDays + 30);

  // The last claim's plan became the selected route's service.
  await navigateTo(page, 'Connection');
  await expect(page.getByTestId('plan-summary')).toContainText('Premium 30 days');
});

test('a new customer activates a free test and claims a trial of a chosen type', async ({ page }) => {
  test.slow();
  const customer = { mobile: '09121112233', password: 'new-customer' };
  standIn().accounts.add(customer.mobile, customer.password);
  await scriptBackEnd(page, answers);
  await page.addInitScript(() => localStorage.setItem('locale', 'en'));
  await page.goto('/');
  await pointPageAt(page, standIn());
  await page.locator('input[type="tel"]').fill(customer.mobile);
  await page.locator('input[type="password"]').first().fill(customer.password);
  await page.locator('button[type="submit"]').click();

  // No plan: the home screen offers the free test first.
  const card = page.getByTestId('no-service');
  await expect(card.getByRole('button')).toHaveText(['Get a free test', 'View plans']);
  await card.getByRole('button', { name: 'Get a free test' }).click();
  const dialog = page.getByTestId('free-test-dialog');
  await expect(dialog.getByTestId('test-option')).toHaveText(['WireGuard, one dayFree1 left', 'Several servers, one day2 left']);
  await dialog.locator('[data-type=wireguard_test]').click();
  await dialog.getByTestId('test-create').click();
  await expect(dialog.getByTestId('test-created')).toContainText('Your test service is ready.');
  await expect(dialog.getByTestId('test-gift')).toContainText('Welcome aboard');
  await dialog.getByRole('button', { name: 'Close' }).first().click();
  await expect(page.getByTestId('plan-summary')).toContainText('Test · WireGuard');

  await navigateTo(page, 'Account');
  await expect(serviceRow(page, 900)).toContainText('Free test');
  // A test is no usable plan: the trial asks what kind of service to make.
  expect(await claimOffer(page, 12, [{ step: 'serviceType', choice: 'WireGuard' }])).toEqual({ grant: '5 GB · 3 days', service: 'Trial · WireGuard' });
  await expect(serviceRow(page, 901)).toContainText('Trial');
  await expect(lineOf(page, 901)).toHaveText('3 days left · 0 B of 5 GB used');

  // What is left of the free tests went down.
  await page.getByTestId('account-free-test').click();
  await expect(dialog.getByTestId('test-option')).toHaveText(['WireGuard, one dayFreeAlready used', 'Several servers, one day2 left']);
});

test('an offer for the website only says so, and the list stays', async ({ page }) => {
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), 'en');
  await navigateTo(page, 'Account');
  await page.getByTestId('account-offers').click();
  const dialog = page.getByTestId('offers-dialog');
  await dialog.locator('[data-campaign="16"]').getByTestId('offer-claim').click();
  await expect(dialog.getByTestId('offers-claim-error')).toHaveText('This offer can only be claimed on the website.');
  await expect(dialog.getByTestId('offers-list')).toBeVisible();
});

for (const locale of ['en', 'fa'] as const) {
  test(`the account screen, its dialogs and the offers bubble in ${locale}`, async ({ page }) => {
    // The gift plays out before its picture is taken.
    test.slow();
    await scriptBackEnd(page, answers);
    await openSignedIn(page, standIn(), locale);
    const bubble = page.getByTestId('offers-bubble');
    await expect(bubble.getByTestId('gift-animation').locator('svg')).toBeVisible();
    // The gift plays for three seconds; the still at its end.
    await page.waitForTimeout(3200);
    await shoot(page, `offers-bubble-${locale}`);
    await page.getByRole('navigation').getByRole('button').nth(5).click();
    await expect(page.getByTestId('account-service')).toHaveCount(2);
    await shoot(page, `account-${locale}`);
    await page.getByTestId('account-offers').click();
    await expect(page.getByTestId('offers-list')).toBeVisible();
    await shoot(page, `offers-${locale}`);
    await page.keyboard.press('Escape');
    await page.getByTestId('account-free-test').click();
    await expect(page.getByTestId('test-options')).toBeVisible();
    await shoot(page, `free-test-${locale}`);
  });
}
