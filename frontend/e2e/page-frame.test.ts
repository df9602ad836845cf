import { expect, test, type Page } from '@playwright/test';
import { openSignedIn } from './support/sign-in';
import { useStandIn } from './support/stand-in';

// The signed-in frame laid out by a real browser: sides, the title bar's
// direction and the notices' bottom edge are things jsdom cannot measure.
const standIn = useStandIn();

async function box(page: Page, locator: ReturnType<Page['locator']>) {
  const found = await locator.boundingBox();
  expect(found).not.toBeNull();
  return { ...found!, right: found!.x + found!.width, viewport: page.viewportSize()!.width };
}

const contentTop = (page: Page) =>
  page.evaluate(() => document.documentElement.style.getPropertyValue('--content-top'));

for (const [locale, navigationSide, closeLabel] of [
  ['en', 'left', 'Close'],
  ['fa', 'right', 'بستن'],
] as const) {
  test(`in ${locale} the navigation sits on the ${navigationSide} and the window buttons on the right`, async ({ page }) => {
    await openSignedIn(page, standIn(), locale);
    const navigation = await box(page, page.getByRole('navigation'));
    if (navigationSide === 'left') expect(navigation.x).toBe(0);
    else expect(navigation.right).toBe(navigation.viewport);
    expect(navigation.width).toBe(240);

    const close = await box(page, page.getByRole('button', { name: closeLabel, exact: true }).first());
    const title = await box(page, page.getByTestId('window-title'));
    expect(close.right).toBe(close.viewport);
    expect(title.x).toBeLessThan(close.x);
    expect(title.x).toBeLessThan(100);
  });
}

test('the notices push the content top down until the announcement is dismissed', async ({ page }) => {
  await openSignedIn(page, standIn(), 'en');
  const announcement = page.getByTestId('announcement');
  await expect(announcement).toContainText('This account service is the local stand-in.');
  const notices = await box(page, page.getByTestId('notices'));
  await expect.poll(() => contentTop(page)).toBe(`${Math.round(notices.y + notices.height)}px`);
  expect(notices.height).toBeGreaterThan(0);

  await announcement.getByRole('button', { name: 'Dismiss' }).click();
  await expect(announcement).toHaveCount(0);
  // Only the title bar (2.25 rem) is left above the content.
  await expect.poll(() => contentTop(page)).toBe('36px');
  expect(await page.evaluate(() => localStorage.getItem('announcementsSeen'))).toBe('[1]');
});

test('the back end\'s quit question quits only on confirmation', async ({ page }) => {
  await openSignedIn(page, standIn(), 'en');
  await page.evaluate(() => {
    const hooks = window.__halvicorTest!;
    (window as unknown as { quits: number }).quits = 0;
    hooks.backEnd.setFakeHandler('quit_app', () => {
      (window as unknown as { quits: number }).quits++;
      return null;
    });
  });
  const quits = () => page.evaluate(() => (window as unknown as { quits: number }).quits);
  const ask = () => page.evaluate(() => window.__halvicorTest!.backEnd.emitFakeEvent('confirm-quit', null));

  await ask();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('Quit while connected?');
  expect((await box(page, dialog)).width).toBeLessThanOrEqual(384);
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);

  await ask();
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(dialog).toHaveCount(0);
  expect(await quits()).toBe(0);

  await ask();
  await dialog.getByRole('button', { name: 'Disconnect and quit' }).click();
  await expect.poll(quits).toBe(1);
});
