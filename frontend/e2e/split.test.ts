import { mkdirSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { callsOf, scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { screenshots, useStandIn } from './support/stand-in';

// The split-tunnel screen of the test build, signed in to the stand-in, whose
// catalog serves its own icons; the process list, the file dialog and the
// tunnel are the browser adapter's scripted back end.
const standIn = useStandIn();

/** Runs in the page before it loads. */
function answers() {
  const dot = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
  let up = false;
  window.__scriptedAnswers = {
    sdk_status: () => ({ installed: true, version: '1.0.3', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }),
    connect: () => ((up = true), '10.66.0.2'),
    disconnect: () => ((up = false), null),
    connection_status: () => ({ connected: up, active: up, address: up ? '10.66.0.2' : null }),
    tunnel_stats: () => ({ timeSinceLastHandshake: up ? 1 : -1, txBytes: 100, rxBytes: 300, estimatedLoss: 0, estimatedRtt: 20 }),
    list_processes: () => [
      { pid: 812, name: 'harborchat.exe', path: 'C:\\Users\\me\\AppData\\Local\\Harbor\\harborchat.exe', icon: dot },
      { pid: 4, name: 'System', path: null, icon: null },
    ],
    'dialog|open': (args) => (args.directory ? 'D:\\Portable Apps' : 'C:\\Games\\Stonefield\\stonefield-editor.exe'),
  };
}

async function openSplit(page: Page, locale: 'en' | 'fa') {
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), locale);
  // The third entry of the navigation, whatever the language.
  await page.locator('nav button').nth(2).click();
  await expect(page.getByTestId('split-screen')).toBeVisible();
}

const app = (page: Page, name: string) => page.getByTestId('catalog-app').filter({ hasText: name });
const entries = (page: Page) => page.getByTestId('split-app');

test('edits every part of the split screen, and the next connect carries it', async ({ page }) => {
  await openSplit(page, 'en');
  await page.getByRole('button', { name: 'Only these apps' }).click();
  await expect(page.getByTestId('split-mode-hint')).toHaveText(/^Only the apps you list use the tunnel/);

  // The catalog: its https icons load from the stand-in; an http one and a missing one show the first letter.
  await page.getByTestId('split-add-preset').click();
  const catalog = page.getByTestId('app-catalog-dialog');
  await expect(app(page, 'Skyforge Arena').locator('img')).toHaveJSProperty('complete', true);
  expect(await app(page, 'Skyforge Arena').locator('img').evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);
  await expect(app(page, 'Relay Notes').locator('[data-letter-box]')).toHaveText('R');
  await expect(app(page, 'Stonefield Tactics').locator('[data-letter-box]')).toHaveText('S');
  await expect(app(page, 'Nimbus Drive')).toBeDisabled();
  await app(page, 'Skyforge Arena').click();
  await expect(app(page, 'Skyforge Arena')).toBeDisabled();
  await expect(app(page, 'Skyforge Arena').getByRole('img', { name: 'Added' })).toBeVisible();
  await catalog.getByPlaceholder('Search').fill('harb');
  await expect(page.getByTestId('catalog-category')).toHaveCount(1);
  await app(page, 'Harbor Chat').click();
  await page.keyboard.press('Escape');
  await expect(entries(page)).toHaveText(['SkyforgeArena.exe', 'skyforge-launcher.exe', 'harborchat.exe']);

  // A running process: the one already listed by name is a repeat in other letters; System has no path.
  await page.getByTestId('split-add-running').click();
  const running = page.getByTestId('running-apps-dialog');
  await expect(running.getByTestId('running-app')).toHaveCount(2);
  await running.getByPlaceholder('Search').fill('system');
  await running.getByTestId('running-app').click();
  await expect(running).toBeHidden();

  await page.getByTestId('split-add-executable').click();
  await page.getByTestId('split-add-folder').click();
  await expect(entries(page)).toHaveText([
    'SkyforgeArena.exe', 'skyforge-launcher.exe', 'harborchat.exe', 'System',
    'C:\\Games\\Stonefield\\stonefield-editor.exe', 'D:\\Portable Apps',
  ]);
  await page.getByTestId('split-add-folder').click();
  await expect(page.getByTestId('split-apps-error')).toHaveText('That entry is already in the list.');
  await entries(page).filter({ hasText: 'skyforge-launcher.exe' }).getByRole('button', { name: 'Remove' }).click();

  const field = page.getByTestId('split-destination-field');
  await field.fill('10.0.0.0/33');
  await field.press('Enter');
  await expect(page.getByTestId('split-destinations-error')).toHaveText('Enter a valid IP or CIDR subnet.');
  await field.fill('192.168.1.0/24');
  await field.press('Enter');
  await field.fill('fd00::/8');
  await page.getByTestId('split-destination-add').click();
  await expect(page.getByTestId('split-destination')).toHaveText(['192.168.1.0/24', 'fd00::/8']);
  await expect(page.getByTestId('split-destinations-error')).toHaveText('');

  const files = await callsOf(page, 'dialog|open');
  expect(files.map((args) => args.directory)).toEqual([false, true, true]);
  expect(files[0].filters).toEqual([{ name: 'Executable', extensions: ['exe'] }]);

  await page.locator('nav button').first().click();
  await page.getByTestId('connect-button').click();
  await expect(page.getByTestId('connection-status')).toHaveText('Connected');
  const [connect] = await callsOf(page, 'connect');
  expect(connect.split).toEqual({
    mode: 'allow',
    apps: ['SkyforgeArena.exe', 'harborchat.exe', 'System', 'C:\\Games\\Stonefield\\stonefield-editor.exe', 'D:\\Portable Apps'],
    excludedIps: ['192.168.1.0/24', 'fd00::/8'],
  });

  await page.locator('nav button').nth(2).click();
  await expect(page.getByTestId('split-locked')).toHaveText('Disconnect to change which apps use the connection.');
  for (const control of await page.getByTestId('split-screen').locator('button, input').all()) await expect(control).toBeDisabled();
});

for (const locale of ['en', 'fa'] as const) {
  test(`the split screen and its dialogs in ${locale}`, async ({ page }) => {
    mkdirSync(screenshots, { recursive: true });
    await page.addInitScript(() =>
      localStorage.setItem('settings', JSON.stringify({ split: { mode: 'disallow', apps: ['harborchat.exe', 'C:\\Games\\Stonefield\\stonefield.exe'], excludedIps: ['10.0.0.0/8', 'fd00::/8'] } })),
    );
    await openSplit(page, locale);
    await page.screenshot({ path: `${screenshots}split-${locale}.png` });
    await page.getByTestId('split-add-preset').click();
    await expect(app(page, 'Harbor Chat').locator('[role=img]')).toHaveCount(1);
    await page.screenshot({ path: `${screenshots}split-catalog-${locale}.png` });
    await page.keyboard.press('Escape');
    await page.getByTestId('split-add-running').click();
    await expect(page.getByTestId('running-app')).toHaveCount(2);
    await page.screenshot({ path: `${screenshots}split-running-${locale}.png` });
  });
}
