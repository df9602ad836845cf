import { mkdirSync, readFileSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { screenshots, useStandIn } from './support/stand-in';

// The support screen of the test build against the account-service stand-in,
// which keeps the tickets, their replies and their attachments.
const standIn = useStandIn();

/** Runs in the page before it loads: a driver that is ready and no tunnel. */
function answers() {
  window.__scriptedAnswers = {
    sdk_status: () => ({ installed: true, version: '1.0.3', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }),
    connection_status: () => ({ connected: false, active: false, address: null }),
  };
}

// A 2 × 2 picture and a one-line PDF, as a person would attach them.
const picture = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR42mM4IScHRAwQCgAfJgQRSo6NIAAAAABJRU5ErkJggg==',
  'base64',
);
const pdf = Buffer.from('%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n', 'latin1');

const navigateTo = (page: Page, label: string) => page.getByRole('navigation').getByRole('button', { name: label }).click();

async function shoot(page: Page, name: string) {
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: `${screenshots}${name}.png` });
}

async function openTickets(page: Page, locale: 'en' | 'fa', label: string) {
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), locale);
  await navigateTo(page, label);
  await expect(page.getByTestId('ticket-row')).toHaveCount(2);
}

/** The picture is drawn once it has been decoded. */
const drawnWidth = (page: Page) =>
  page.getByTestId('attachment-image').evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth);

test('opens a ticket with a picture, replies with a PDF and reads both back', async ({ page }) => {
  await openTickets(page, 'en', 'Support');
  await expect(page.getByTestId('ticket-status')).toHaveText(['Waiting for you', 'Closed']);

  await page.getByTestId('new-ticket').click();
  const dialog = page.getByTestId('new-ticket-dialog');
  await dialog.getByTestId('ticket-subject').fill('No handshake since Monday');
  await dialog.getByTestId('ticket-category').click();
  await page.getByRole('option', { name: 'Connection' }).click();
  await dialog.getByTestId('ticket-message-text').fill('The tunnel never completes its handshake.');
  await dialog.getByTestId('attachment-chooser').setInputFiles({ name: 'handshake.png', mimeType: 'image/png', buffer: picture });
  await expect(dialog.getByTestId('attachment-chip')).toHaveText('handshake.png');
  await dialog.getByTestId('ticket-create').click();

  await expect(page.getByRole('heading', { name: 'No handshake since Monday' })).toBeVisible();
  await expect(page.getByTestId('ticket-status')).toHaveText('Open');
  await expect.poll(() => drawnWidth(page)).toBe(2);

  await page.getByTestId('reply-text').fill('Here is the log as a PDF.');
  await page.getByTestId('attachment-chooser').setInputFiles({ name: 'log.pdf', mimeType: 'application/pdf', buffer: pdf });
  await page.getByTestId('reply-send').click();
  await expect(page.getByTestId('ticket-message')).toHaveCount(2);
  await expect(page.getByTestId('reply-text')).toHaveValue('');

  // Read back from the service: a fresh list, the ticket opened again.
  await page.getByTestId('tickets-back').click();
  await expect(page.getByTestId('ticket-row')).toHaveCount(3);
  await page.getByTestId('ticket-row').first().click();
  await expect(page.getByTestId('ticket-status')).toHaveText('With support');
  await expect.poll(() => drawnWidth(page)).toBe(2);
  const link = page.getByTestId('attachment-download');
  await expect(link).toHaveText('Download');
  const before = page.url();
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  expect(download.suggestedFilename()).toBe('log.pdf');
  const saved = test.info().outputPath('log.pdf');
  await download.saveAs(saved);
  expect(readFileSync(saved)).toEqual(pdf);
  expect(page.url()).toBe(before);

  // Both files came from the service with the bearer token, typed by their names.
  const files = standIn().requests.filter((r) => r.path.includes('/attachments/'));
  expect(files.length).toBeGreaterThanOrEqual(3);
  expect(files.every((r) => r.bearer === 'present' && r.status === 200)).toBe(true);
});

for (const [locale, label] of [
  ['en', 'Support'],
  ['fa', 'پشتیبانی'],
] as const) {
  test(`the list, a closed ticket and the new-ticket dialog in ${locale}`, async ({ page }) => {
    await openTickets(page, locale, label);
    await expect(page.getByTestId('ticket-has-attachment')).toHaveCount(2);
    await shoot(page, `tickets-list-${locale}`);

    await page.getByTestId('ticket-row').nth(1).click();
    await expect(page.getByTestId('ticket-closed')).toBeVisible();
    await expect(page.getByTestId('reply-card')).toHaveCount(0);
    await expect(page.getByTestId('attachment-download')).toHaveAttribute('download', 'receipt.pdf');
    await shoot(page, `tickets-closed-${locale}`);

    await page.getByTestId('tickets-back').click();
    await page.getByTestId('ticket-row').first().click();
    await expect.poll(() => drawnWidth(page)).toBe(96);
    await shoot(page, `tickets-ticket-${locale}`);

    await page.getByTestId('tickets-back').click();
    await page.getByTestId('new-ticket').click();
    await expect(page.getByTestId('new-ticket-dialog')).toBeVisible();
    await shoot(page, `tickets-new-${locale}`);
  });
}
