// Support tickets through the real program: the test build of the page and
// the account-service stand-in. Opens a ticket with a picture chosen in the
// web view's own file chooser, and saves a support PDF through the save
// dialog; both dialogs are answered by the shell's test hook. The file must
// land where the dialog said, with the service's bytes, and the page must
// stay where it was. Screenshots of the list, a ticket and the new-ticket
// dialog in English and in Persian go to artefacts/.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { speedTestScreenshot } from '../../../frontend/stand-in/ticket-files.mjs';
import { attribute, clickOn, reachStandIn, reloadIn, screenshot as screenshotInto, signIn, text, typeInto } from './page-dom.mjs';
import { startDisplay, startProgram, until } from './program.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');
const screenshot = (page, name) => screenshotInto(page, artefacts, name);

const supportView = 'nav > button:nth-of-type(4)';
const rowCount = (page) => page.evaluate(() => document.querySelectorAll('[data-testid=ticket-row]').length);
const isThere = (page, selector) => page.evaluate((s) => document.querySelector(s) !== null, selector);

// A picture of a speed test, as a person would attach it.
const picture = speedTestScreenshot().bytes;

/** Clicks the element of `selector` whose text is `label`. */
async function clickLabelled(page, selector, label) {
  const marker = await until(
    () =>
      page.evaluate(
        ([s, l]) => {
          const found = [...document.querySelectorAll(s)].find((element) => element.textContent === l);
          if (!found) return null;
          found.setAttribute('data-e2e-target', '');
          return true;
        },
        [selector, label],
      ),
    `${label} shows`,
  );
  assert.ok(marker);
  await clickOn(page, '[data-e2e-target]', label);
  await page.evaluate(() => document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target'));
}

// The picture is drawn once it has been decoded.
const drawnWidth = (page) => page.evaluate(() => document.querySelector('[data-testid=attachment-image]')?.naturalWidth ?? 0);

describe('support tickets through the program', () => {
  let display;
  let standIn;
  let program;
  let fixtures;
  let answers;
  const files = {};

  const answerDialogs = (script) => writeFileSync(answers, JSON.stringify(script));

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    fixtures = mkdtempSync(join(tmpdir(), 'halvicor-e2e-tickets-'));
    files.picture = join(fixtures, 'handshake.png');
    files.saved = join(fixtures, 'Downloads', 'renewal receipt.pdf');
    writeFileSync(files.picture, picture);
    mkdirSync(join(fixtures, 'Downloads'));
    answers = join(fixtures, 'dialog-answers.json');
    answerDialogs({});

    standIn = await startStandIn();
    display = await startDisplay();
    program = await startProgram(display.name, {
      env: { HALVICOR_TEST_CA_FILE: standIn.caFile, HALVICOR_TEST_DIALOG_ANSWERS: answers },
    });
    await reloadIn(program.page, standIn.baseUrls, 'en');
    await signIn(program.page, demoAccount);
    await until(() => attribute(program.page, '[data-testid=status-pill]', 'data-status'), 'the signed-in layout shows');
  });

  after(async () => {
    await program?.stop();
    display?.stop();
    await standIn?.stop();
    if (fixtures) rmSync(fixtures, { recursive: true, force: true });
  });

  test('opens a ticket with a picture chosen in the file chooser', async () => {
    const { page } = program;
    await clickOn(page, supportView, 'the support view');
    await until(async () => (await rowCount(page)) === 2, 'the two tickets of the demo customer show');
    await screenshot(page, 'tickets-list-en');

    await clickOn(page, '[data-testid=new-ticket]', 'New ticket');
    await typeInto(page, '[data-testid=ticket-subject]', 'No handshake since Monday');
    await clickOn(page, '[data-testid=ticket-category]', 'the category choice');
    await clickLabelled(page, '[role=option]', 'Connection');
    await typeInto(page, '[data-testid=ticket-message-text]', 'The tunnel never completes its handshake.');

    // A cancelled chooser attaches nothing; the next choice is the picture.
    await clickOn(page, '[data-testid=attach]', 'Attach a file');
    await until(() => program.log().includes('dialog: scripted chooser'), 'the chooser was asked');
    assert.equal(await isThere(page, '[data-testid=attachment-chip]'), false);
    answerDialogs({ chooser: files.picture });
    await clickOn(page, '[data-testid=attach]', 'Attach a file');
    await until(() => text(page, '[data-testid=attachment-chip]'), 'the picture is attached');
    assert.equal(await text(page, '[data-testid=attachment-chip]'), 'handshake.png');
    assert.match(program.log(), /dialog: scripted chooser \(\.jpg,\.jpeg,\.png,\.webp,\.pdf\) answered .*handshake\.png/);
    await screenshot(page, 'tickets-new-en');

    await clickOn(page, '[data-testid=ticket-create]', 'Open ticket');
    await until(() => text(page, '[data-testid=ticket-detail] h2'), 'the new ticket opens');
    assert.equal(await text(page, '[data-testid=ticket-detail] h2'), 'No handshake since Monday');
    await until(async () => (await drawnWidth(page)) === 96, 'the picture comes back from the service and is drawn');
    const [created] = standIn.customerOf(demoAccount.mobile).tickets;
    assert.equal(created.attachment.name, 'handshake.png');
    assert.equal(created.attachment.contentType, 'image/png');
    assert.deepEqual(created.attachment.bytes, picture);
    await screenshot(page, 'tickets-ticket-en');
  });

  test("saves support's PDF where the save dialog says, and the page stays", async () => {
    const { page } = program;
    await clickOn(page, '[data-testid=tickets-back]', 'All tickets');
    await until(async () => (await rowCount(page)) === 3, 'the list shows the new ticket too');
    await page.evaluate(() => document.querySelectorAll('[data-testid=ticket-row]')[2].setAttribute('data-e2e-closed', ''));
    await clickOn(page, '[data-e2e-closed]', 'the closed ticket');
    await until(() => isThere(page, '[data-testid=attachment-download]'), 'the receipt can be downloaded');
    assert.equal(await attribute(page, '[data-testid=attachment-download]', 'download'), 'receipt.pdf');
    const address = page.url();

    // Cancelled: nothing is written.
    await clickOn(page, '[data-testid=attachment-download]', 'Download');
    await until(() => /dialog: scripted save \(receipt\.pdf\) cancelled/.test(program.log()), 'the save dialog was asked');
    answerDialogs({ save: files.saved });
    await clickOn(page, '[data-testid=attachment-download]', 'Download');
    await until(() => program.log().includes('shell: download saved as renewal receipt.pdf'), 'the download is saved', 20000);

    const served = standIn.customerOf(demoAccount.mobile).tickets.find((t) => t.id === 400).comments[0].attachment;
    assert.equal(served.contentType, 'application/pdf');
    assert.deepEqual(readFileSync(files.saved), served.bytes);
    assert.ok(readFileSync(files.saved).subarray(0, 5).equals(Buffer.from('%PDF-')));
    assert.equal(existsSync(join(fixtures, 'receipt.pdf')), false);
    assert.equal(page.url(), address);
    assert.ok(await isThere(page, '[data-testid=ticket-closed]'), 'the closed ticket is still shown');

    // Only what the page made from its own bytes is saved: no save dialog for anything else.
    await page.evaluate(() => {
      const link = Object.assign(document.createElement('a'), { href: 'data:text/plain,hello', download: 'note.txt' });
      document.body.append(link);
      link.click();
      link.remove();
    });
    await until(() => program.log().includes('shell: refused a download the page did not make'), 'the download is refused');
    assert.doesNotMatch(program.log(), /scripted save \(note\.txt\)/);
  });

  test('shows the list, a ticket and the new-ticket dialog in Persian', async () => {
    const { page } = program;
    await reloadIn(page, standIn.baseUrls, 'fa');
    await clickOn(page, supportView, 'the support view');
    await until(async () => (await rowCount(page)) === 3, 'the tickets show');
    await screenshot(page, 'tickets-list-fa');

    await clickOn(page, '[data-testid=ticket-row]', 'the newest ticket');
    await until(async () => (await drawnWidth(page)) === 96, 'the picture is drawn');
    await screenshot(page, 'tickets-ticket-fa');

    await clickOn(page, '[data-testid=tickets-back]', 'All tickets');
    await clickOn(page, '[data-testid=new-ticket]', 'New ticket');
    await until(() => isThere(page, '[data-testid=new-ticket-dialog]'), 'the dialog opens');
    await screenshot(page, 'tickets-new-fa');
  });
});
