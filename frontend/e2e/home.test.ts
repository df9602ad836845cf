import { mkdirSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { callsOf, scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { screenshots, useStandIn } from './support/stand-in';

// The home screen of the test build, signed in to the account-service
// stand-in, its engines answered by the browser adapter's scripted back end.
const standIn = useStandIn();

/** Runs in the page before it loads: one tunnel and one core that carry traffic while up. */
function answers() {
  const up = { tunnel: false, core: false };
  let bytes = 0;
  const grow = () => (bytes += 150_000);
  window.__scriptedAnswers = {
    sdk_status: () => ({ installed: true, version: '1.0.3', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }),
    connect: () => ((up.tunnel = true), '10.66.0.2'),
    xray_start: () => ((up.core = true), null),
    disconnect: () => ((up.tunnel = false), (up.core = false), null),
    connection_status: () => ({ connected: up.tunnel, active: up.tunnel, address: up.tunnel ? '10.66.0.2' : null }),
    tunnel_stats: () => ({ timeSinceLastHandshake: up.tunnel ? 1 : -1, txBytes: grow() / 3, rxBytes: grow(), estimatedLoss: 0.01, estimatedRtt: 42 }),
    xray_status: () => ({ running: up.core, present: up.core }),
    xray_stats: () => ({ uplink: up.core ? grow() / 3 : 0, downlink: up.core ? grow() : 0 }),
  };
}

async function openHome(page: Page, locale: 'en' | 'fa', selection?: object) {
  await scriptBackEnd(page, answers);
  if (selection) await page.addInitScript((chosen) => localStorage.setItem('settings', JSON.stringify({ selection: chosen })), selection);
  await openSignedIn(page, standIn(), locale);
}

async function connectAndDisconnect(page: Page) {
  const button = page.getByTestId('connect-button');
  await expect(button).toBeEnabled();
  await button.click();
  await expect(page.getByTestId('connection-status')).toHaveText('Connected');
  await expect(page.getByTestId('connection-stats')).toBeVisible();
  await expect(page.getByTestId('elapsed')).toHaveText(/^0:\d\d$/);
  await expect(page.getByTestId('rate-download')).not.toContainText(' 0 B/s');
  await button.click();
  await expect(page.getByTestId('connection-status')).toHaveText('Tap to connect');
  await expect(page.getByTestId('connection-stats')).toHaveCount(0);
  expect(await callsOf(page, 'disconnect')).toHaveLength(1);
}

test('connects and disconnects a WireGuard route', async ({ page }) => {
  await openHome(page, 'en');
  await expect(page.getByTestId('pick-service')).toContainText('Germany');
  await expect(page.getByTestId('pick-second')).toContainText('Direct');
  await expect(page.getByTestId('plan-summary')).toContainText('Premium 30 days');
  await connectAndDisconnect(page);
  const [connect] = await callsOf(page, 'connect');
  expect(String(connect.configText)).toContain('[Interface]');
  expect(connect).toMatchObject({ mode: 'kernel', killSwitch: false, split: { mode: 'all' } });
  expect(await callsOf(page, 'xray_start')).toHaveLength(0);
});

test('connects and disconnects a subscription node through the Xray core', async ({ page }) => {
  await openHome(page, 'en', { serviceId: 101, connectionId: 202, tunnelId: null, nodeId: 'n1' });
  await expect(page.getByTestId('pick-second')).toContainText('Node 1');
  await connectAndDisconnect(page);
  const [start] = await callsOf(page, 'xray_start');
  expect(JSON.parse(String(start.configJson)).outbounds[0]).toMatchObject({ tag: 'proxy', protocol: 'vless' });
  expect(start.proxyAddress).toBeNull();
  expect(await callsOf(page, 'connect')).toHaveLength(0);
});

for (const [locale, dir, status] of [
  ['fa', 'rtl', 'برای اتصال بزنید'],
  ['en', 'ltr', 'Tap to connect'],
] as const) {
  test(`the home screen in ${locale}`, async ({ page }) => {
    mkdirSync(screenshots, { recursive: true });
    await openHome(page, locale);
    expect(await page.evaluate(() => document.documentElement.dir)).toBe(dir);
    await expect(page.getByTestId('connection-status')).toHaveText(status);
    await page.screenshot({ path: `${screenshots}home-${locale}.png` });
    await page.getByTestId('connect-button').click();
    await expect(page.getByTestId('connection-stats')).toBeVisible();
    await page.screenshot({ path: `${screenshots}home-${locale}-connected.png` });
  });
}
