import { mkdirSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { callsOf, scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { screenshots, useStandIn } from './support/stand-in';

// The settings screen and the update notice of the test build, signed in to
// the stand-in; the engines, the driver installer and the updater are the
// browser adapter's scripted back end.
const standIn = useStandIn();

type CheckAnswer = 'nothing' | 'update' | 'failure';

declare global {
  interface Window {
    /** What the updater's check answers; the test may change it between checks. */
    __checkAnswer: CheckAnswer;
    /** The download the page started, for the test to report on and end. */
    __download?: { channel: string; resolve: (value: null) => void; reject: (text: string) => void };
    /** Set by a test: the desktop has no program to open the log or its folder. */
    __openerFails?: boolean;
  }
}

/** Runs in the page before it loads: a driver that is missing until installed, a core, a log and an updater. */
function answers() {
  let installed = false;
  const sdk = () =>
    installed
      ? { installed: true, version: '1.0.3', path: 'C:\\Program Files\\WireSock\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }
      : { installed: false, version: '', path: '', error: 'wgbooster.dll was not found', outdated: false, mock: false, installerAvailable: true, arch: 'x64' };
  window.__scriptedAnswers = {
    sdk_status: sdk,
    install_sdk: () => ((installed = true), null),
    relaunch: () => null,
    xray_core_status: () => ({ present: true, version: '25.1.30', path: '/opt/halvicor/xray', error: '' }),
    log_file_path: () => '/tmp/pelvane-vpn-core.log',
    open_log: () => (window.__openerFails ? Promise.reject('no program is set to open .log files') : null),
    reveal_log: () => (window.__openerFails ? Promise.reject('no file manager answered') : null),
    reset_network_lock: () => null,
    connection_status: () => ({ connected: false, active: false, address: null }),
    xray_status: () => ({ running: false, present: false }),
    'updater|check': () => {
      if (window.__checkAnswer === 'failure') return Promise.reject('no update manifest could be read');
      return window.__checkAnswer === 'update' ? { rid: 1, version: '1.3.0', currentVersion: '1.2.6', body: 'Faster start', date: '2025-03-01' } : null;
    },
    'updater|download_and_install': (args) =>
      new Promise((resolve, reject) => {
        window.__download = { channel: String(args.channel), resolve, reject };
      }),
    'process|restart': () => null,
  };
}

async function openSettings(page: Page, locale: 'en' | 'fa', checkAnswer: CheckAnswer) {
  await page.addInitScript((answer) => (window.__checkAnswer = answer), checkAnswer);
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), locale);
  await page.getByRole('navigation').getByRole('button', { name: locale === 'en' ? 'Settings' : 'تنظیمات' }).click();
  await expect(page.getByTestId('settings-screen')).toBeVisible();
}

// The program's window size.
const programWindow = { width: 1080, height: 740 };
test.use({ viewport: programWindow });

/** The window scrolled to the top of the screen. */
async function shoot(page: Page, name: string) {
  mkdirSync(screenshots, { recursive: true });
  await page.getByRole('main').evaluate((main) => main.scrollTo(0, 0));
  await page.screenshot({ path: `${screenshots}${name}.png` });
}

/** The window, and the whole settings screen in a window tall enough to hold it. */
async function shootScreen(page: Page, name: string) {
  await shoot(page, name);
  const height = await page.getByTestId('settings-screen').evaluate((screen) => screen.scrollHeight);
  await page.setViewportSize({ width: programWindow.width, height: height + 160 });
  await page.screenshot({ path: `${screenshots}${name}-whole.png` });
  await page.setViewportSize(programWindow);
}

const stored = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('settings') ?? '{}'));

async function choose(page: Page, select: string, option: string) {
  await page.getByTestId(select).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

/** Sends download events on the channel of the running download. */
const report = (page: Page, events: object[]) =>
  page.evaluate((list) => {
    for (const event of list) window.__halvicorTest!.backEnd.emitFakeEvent(window.__download!.channel, event);
  }, events);

test('stores every choice of the screen as it is made', async ({ page }) => {
  await openSettings(page, 'en', 'nothing');

  await choose(page, 'theme-select', 'Dark');
  await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
  await choose(page, 'tunnel-mode-select', 'Virtual adapter');
  await expect(page.getByTestId('settings-tunnel')).toContainText('Creates a real virtual adapter.');
  await choose(page, 'mtu-select', '1280');
  await page.getByTestId('kill-switch').click();
  await choose(page, 'xray-mode-select', 'System proxy');
  await expect(page.getByTestId('settings-subscription')).toContainText("Sets Windows' proxy instead.");
  await page.getByTestId('minimize-to-tray').click();
  expect(await stored(page)).toMatchObject({
    theme: 'dark',
    tunnelMode: 'adapter',
    mtu: 1280,
    killSwitch: true,
    xrayMode: 'proxy',
    minimizeToTray: false,
  });

  await page.getByTestId('reset-network-lock').click();
  await expect(page.getByTestId('reset-network-lock-done')).toHaveText('Kill-switch state cleared.');
  await expect(page.getByTestId('core-status')).toContainText('Core ready');
  await expect(page.getByTestId('core-status')).toContainText('Version \u206625.1.30\u2069');
  await expect(page.getByTestId('log-path')).toHaveText('/tmp/pelvane-vpn-core.log');
  await page.getByTestId('open-log').click();
  await page.getByTestId('reveal-log').click();
  await expect.poll(async () => (await callsOf(page, 'reveal_log')).length).toBe(1);
  expect(await callsOf(page, 'open_log')).toHaveLength(1);
  await expect(page.getByTestId('app-version')).toHaveText('Version \u20661.2.6\u2069');
  await expect(page.getByTestId('update-status')).toHaveText('You are on the latest version');

  await choose(page, 'language-select', 'فارسی');
  await expect.poll(() => page.evaluate(() => document.documentElement.dir)).toBe('rtl');
  await expect(page.getByTestId('settings-screen').getByRole('heading', { level: 1 })).toHaveText('تنظیمات');
  expect(await page.evaluate(() => localStorage.getItem('locale'))).toBe('fa');
});

test('keeps the junk values within their bounds, and presets and randomize leave the delay', async ({ page }) => {
  await openSettings(page, 'en', 'nothing');
  const field = (name: string) => page.getByTestId(name);

  await field('junkJc').fill('0');
  await expect(field('junkJc')).toHaveValue('1');
  await field('junkJmax').fill('5000');
  await expect(field('junkJmax')).toHaveValue('1280');
  await field('junkJd').fill('7');
  await field('junkJmin').fill('10');
  await field('junkJmax').fill('10');
  await expect(page.getByTestId('junk-order-error')).toHaveText('Maximum size must be greater than minimum size.');
  expect(await stored(page)).toMatchObject({ junkJc: 1, junkJmin: 10, junkJmax: 10, junkJd: 7 });

  await page.getByTestId('junk-preset').filter({ hasText: '3 · 50 · 1000' }).click();
  await expect(page.getByTestId('junk-order-error')).toHaveCount(0);
  expect(await stored(page)).toMatchObject({ junkJc: 3, junkJmin: 50, junkJmax: 1000, junkJd: 7 });

  await page.getByTestId('junk-randomize').click();
  const random = await stored(page);
  expect(random.junkJmax).toBeGreaterThan(random.junkJmin);
  expect(random.junkJmax).toBeLessThanOrEqual(201);
  expect(random.junkJd).toBe(7);

  await field('junkJd').fill('');
  expect((await stored(page)).junkJd).toBeNull();
  await page.getByTestId('junk-enabled').click();
  await expect(field('junkJc')).toHaveCount(0);
  expect((await stored(page)).junkEnabled).toBe(false);
});

for (const [locale, failure] of [
  ['en', 'The log could not be opened.'],
  ['fa', 'گزارش باز نشد.'],
] as const) {
  test(`in ${locale}, the junk fields take the digits of a Persian keyboard, and a log that cannot be opened is said`, async ({ page }) => {
    await page.addInitScript(() => (window.__openerFails = true));
    await openSettings(page, locale, 'nothing');
    const field = (name: string) => page.getByTestId(name);
    if (!(await page.getByTestId('junk-enabled').isChecked())) await page.getByTestId('junk-enabled').click();

    await field('junkJc').fill('');
    await field('junkJc').pressSequentially('۱۲');
    await expect(field('junkJc')).toHaveValue('12');
    await field('junkJmax').fill('');
    await field('junkJmax').pressSequentially('٩٠');
    await expect(field('junkJmax')).toHaveValue('90');
    expect(await stored(page)).toMatchObject({ junkJc: 12, junkJmax: 90 });

    await page.getByTestId('reveal-log').click();
    await expect(page.getByTestId('log-open-failed')).toHaveText(failure);
    await page.getByTestId('log-open-failed').scrollIntoViewIfNeeded();
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: `${screenshots}settings-log-failed-${locale}.png` });
    await field('junkJc').scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${screenshots}settings-junk-digits-${locale}.png` });
  });
}

test('installs the missing driver, then suggests the restart', async ({ page }) => {
  await openSettings(page, 'en', 'nothing');
  const status = page.getByTestId('driver-status');
  await expect(status).toHaveAttribute('data-state', 'missing');
  await expect(status).toContainText('Not installed');
  await expect(page.getByTestId('driver-error')).toHaveText('wgbooster.dll was not found');
  await expect(page.getByTestId('driver-restart')).toHaveCount(0);

  await page.getByTestId('driver-install').click();
  await expect(status).toHaveAttribute('data-state', 'ready');
  await expect(status).toContainText('Installed and ready');
  await expect(page.getByTestId('driver-path')).toHaveText('C:\\Program Files\\WireSock\\wgbooster.dll');
  await expect(page.getByTestId('driver-error')).toHaveCount(0);
  await page.getByTestId('driver-restart').getByRole('button', { name: 'Restart the app' }).click();
  await expect.poll(async () => (await callsOf(page, 'relaunch')).length).toBe(1);
});

test('a failed check stays silent at start and is said when the user asked', async ({ page }) => {
  await openSettings(page, 'en', 'failure');
  await expect.poll(async () => (await callsOf(page, 'updater|check')).length).toBe(1);
  await expect(page.getByTestId('update-check')).toBeEnabled();
  await expect(page.getByTestId('update-status')).toHaveCount(0);
  await expect(page.getByTestId('update-banner')).toHaveCount(0);

  await page.getByTestId('update-check').click();
  await expect(page.getByTestId('update-status')).toHaveText('Could not check for updates');
  await expect(page.getByTestId('update-banner')).toHaveCount(0);

  await page.evaluate(() => (window.__checkAnswer = 'nothing'));
  await page.getByTestId('update-check').click();
  await expect(page.getByTestId('update-status')).toHaveText('You are on the latest version');
});

for (const [locale, text] of [
  ['en', { available: 'Version \u20661.3.0\u2069 is ready to install', install: 'Update and restart', later: 'Later', failed: 'The update could not be installed', close: 'Close' }],
  ['fa', { available: 'نسخهٔ \u20661.3.0\u2069 آمادهٔ نصب است', install: 'به‌روزرسانی و راه‌اندازی دوباره', later: 'بعداً', failed: 'به‌روزرسانی نصب نشد', close: 'بستن' }],
] as const) {
  test(`the update notice's faces in ${locale}`, async ({ page }) => {
    await openSettings(page, locale, 'update');
    const banner = page.getByTestId('update-banner');
    await expect(banner).toHaveAttribute('data-phase', 'available');
    await expect(banner).toContainText(text.available);
    await expect(page.getByTestId('update-status')).toHaveText(text.available);

    await banner.getByRole('button', { name: text.later }).click();
    await expect(banner).toHaveCount(0);
    await expect(page.getByTestId('update-status')).toHaveCount(0);
    await shootScreen(page, `settings-${locale}`);
    await page.getByTestId('update-check').click();
    await expect(banner).toHaveAttribute('data-phase', 'available');
    await shoot(page, `update-available-${locale}`);

    await banner.getByRole('button', { name: text.install }).click();
    await expect(banner).toHaveAttribute('data-phase', 'downloading');
    await expect(page.getByTestId('update-check')).toBeDisabled();
    await report(page, [{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 1536 } }]);
    await expect(page.getByTestId('update-progress')).toHaveText(locale === 'en' ? '1.5 KB' : '۱٫۵ KB');
    await shoot(page, `update-downloading-bytes-${locale}`);
    await report(page, [
      { event: 'Started', data: { contentLength: 4000 } },
      { event: 'Progress', data: { chunkLength: 1000 } },
    ]);
    await expect(page.getByTestId('update-progress')).toHaveText(locale === 'en' ? '25%' : '۲۵٪');
    await shoot(page, `update-downloading-${locale}`);

    await page.evaluate(() => window.__download!.reject('minisign: the signature does not verify'));
    await expect(banner).toHaveAttribute('data-phase', 'error');
    await expect(banner).toContainText(text.failed);
    await expect(page.getByTestId('update-error')).toHaveText('minisign: the signature does not verify');
    await shoot(page, `update-failed-${locale}`);
    expect(await callsOf(page, 'process|restart')).toHaveLength(0);

    await banner.getByRole('button', { name: text.close }).click();
    await expect(banner).toHaveCount(0);
    await page.getByTestId('update-check').click();
    await banner.getByRole('button', { name: text.install }).click();
    await report(page, [{ event: 'Started', data: { contentLength: 10 } }, { event: 'Progress', data: { chunkLength: 10 } }, { event: 'Finished' }]);
    await page.evaluate(() => window.__download!.resolve(null));
    await expect.poll(async () => (await callsOf(page, 'process|restart')).length).toBe(1);
    expect(await callsOf(page, 'updater|download_and_install')).toEqual([
      { rid: 1, channel: expect.any(String) },
      { rid: 1, channel: expect.any(String) },
    ]);
  });
}
