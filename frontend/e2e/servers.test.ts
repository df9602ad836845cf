import { mkdirSync } from 'node:fs';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { callsOf, scriptBackEnd } from './support/scripted-back-end';
import { openSignedIn } from './support/sign-in';
import { screenshots, useStandIn } from './support/stand-in';

// The servers screen, the route pickers and the server transfer of the test
// build, signed in to the stand-in; the prober and the proxy measurement are
// the browser adapter's scripted back end.
const standIn = useStandIn();

/**
 * Runs in the page before it loads. A probe reports each route as pending
 * through "probe-result" at once and answers its final results a moment
 * later; the first tunnel works, the second passes no traffic.
 */
function answers() {
  const later = <T>(value: T) => new Promise<T>((resolve) => setTimeout(() => resolve(value), 400));
  const result = (key: string, scanId: unknown, last: boolean) => {
    const first = key.endsWith(':301') || !key.includes(':');
    if (!last) return { scanId, key, handshakeMs: 21, dataMs: null, rttMs: null, loss: null, status: 'DATA_PLANE_PENDING' };
    return first
      ? { scanId, key, handshakeMs: 21.4, dataMs: 38, rttMs: 38.6, loss: 0, status: 'COMPLETE' }
      : { scanId, key, handshakeMs: 44.8, dataMs: null, rttMs: null, loss: 0.25, status: 'DATA_PLANE_FAILED' };
  };
  window.__scriptedAnswers = {
    sdk_status: () => ({ installed: true, version: '1.0.3', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' }),
    connection_status: () => ({ connected: false, active: false, address: null }),
    probe_routes: (args) => {
      const keys = (args.targets as { key: string }[]).map((target) => target.key);
      for (const key of keys) window.__halvicorTest!.backEnd.emitFakeEvent('probe-result', result(key, args.scanId, false));
      return later(keys.map((key) => result(key, args.scanId, true)));
    },
    xray_measure: (args) =>
      String(args.configJson).includes('4432')
        ? later(null).then(() => Promise.reject('dial tcp 127.0.0.1:4432: connection refused'))
        : later(212),
  };
}

async function openHome(page: Page, locale: 'en' | 'fa') {
  await scriptBackEnd(page, answers);
  await openSignedIn(page, standIn(), locale);
  await expect(page.getByTestId('pick-second')).not.toContainText('—');
}

const navigateTo = (page: Page, label: string) => page.getByRole('navigation').getByRole('button', { name: label }).click();

async function shoot(page: Page, name: string) {
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: `${screenshots}${name}.png` });
}

const rowNamed = (rows: Locator, name: string) => rows.filter({ hasText: name });

test('picks a service, a relay and a node, and tests every route on the servers screen', async ({ page }) => {
  await openHome(page, 'en');

  await page.getByTestId('pick-service').click();
  const services = page.getByTestId('service-picker');
  await expect(services.getByTestId('service-choice')).toHaveCount(2);
  await expect(services.getByTestId('service-choice').first()).toHaveAttribute('aria-pressed', 'true');
  await services.getByTestId('service-choice').first().click();
  await expect(services).toHaveCount(0);
  await expect(page.getByTestId('pick-service')).toContainText('Germany');

  await page.getByTestId('pick-second').click();
  const relays = page.getByTestId('relay-picker');
  await expect(relays.getByTestId('relay-result')).toHaveText(['39 msWorking', 'No traffic']);
  expect((await callsOf(page, 'probe_routes')).map((a) => (a.targets as { key: string }[]).map((t) => t.key))).toEqual([['201:301', '201:302']]);
  await rowNamed(relays.getByTestId('relay-choice'), 'Through a relay').click();
  await expect(relays).toHaveCount(0);
  await expect(page.getByTestId('pick-second')).toContainText('Relay');

  await navigateTo(page, 'Servers');
  const screen = page.getByTestId('servers-screen');
  await expect(screen.getByTestId('tunnel-row')).toHaveCount(2);
  await screen.getByTestId('test-all').click();
  await expect(screen.getByTestId('test-all')).toHaveText('Test all');
  await expect(screen.getByTestId('probe-main')).toHaveText(['39 ms', 'No traffic']);
  // Each figure travels in an isolate of the page's direction, so it keeps its place in right-to-left text.
  const isolated = (value: string) => `\u2066${value}\u2069`;
  await expect(screen.getByTestId('probe-detail')).toHaveText([
    `Working · handshake ${isolated('21 ms')} · ${isolated('0%')} loss`,
    `handshake ${isolated('45 ms')} · ${isolated('25%')} loss`,
  ]);
  const nodeList = screen.getByTestId('node-list');
  await nodeList.getByRole('button', { name: 'Test all' }).click();
  await expect(nodeList.getByTestId('node-row')).toHaveText([/Node 1VLESS212 ms/, /Node 2TROJANrefused/]);
  await rowNamed(nodeList.getByTestId('node-row'), 'Node 2').getByRole('button', { name: 'Use this route' }).click();
  await expect(rowNamed(nodeList.getByTestId('node-row'), 'Node 2')).toContainText('Selected');
  await expect(screen).toBeVisible();

  await navigateTo(page, 'Connection');
  await expect(page.getByTestId('pick-second')).toContainText('Server');
  await page.getByTestId('pick-second').click();
  const nodes = page.getByTestId('node-picker');
  await expect(nodes.getByTestId('node-choice')).toHaveText(['Node 1VLESS212 ms', 'Node 2TROJANrefused']);
  await nodes.getByTestId('node-choice').first().click();
  await expect(nodes).toHaveCount(0);
  await expect(page.getByTestId('pick-second')).toContainText('Node 1');
});

test('moves the service to another server', async ({ page }) => {
  await openHome(page, 'en');
  await expect(page.getByTestId('change-server')).toContainText('Frankfurt');

  await page.getByTestId('change-server').click();
  const dialog = page.getByTestId('transfer-dialog');
  await expect(dialog.getByText('0 of 3 changes used this month')).toBeVisible();
  await expect(dialog.locator('[data-current]')).toContainText('Frankfurt 1');
  await expect(dialog.locator('[data-current]')).toBeDisabled();
  await expect(dialog.locator('[data-server="502"]')).toBeDisabled();
  await dialog.locator('[data-server="501"]').click();
  await expect(dialog.getByTestId('transfer-confirm')).toContainText('Move to Amsterdam 1?');
  await dialog.getByRole('button', { name: 'Move to this server' }).click();
  await expect(dialog).toHaveCount(0);

  await expect(page.getByTestId('pick-service')).toContainText('Netherlands');
  await expect(page.getByTestId('change-server')).toContainText('Amsterdam');
  const transfers = standIn().requests.filter((r) => r.method === 'POST' && r.path.endsWith('/transfer'));
  expect(transfers.map((r) => r.status)).toEqual([200]);

  // The cooldown after a move shows on the next opening and holds every server.
  await page.getByTestId('change-server').click();
  await expect(dialog.getByTestId('transfer-cooldown')).toContainText('You can change server again');
  await expect(dialog.getByText('1 of 3 changes used this month')).toBeVisible();
  await expect(dialog.locator('[data-server="601"]')).toBeDisabled();
});

for (const [locale, failure, retry] of [
  ['en', 'The service is under maintenance. Try again later.', 'Retry'],
  ['fa', 'سرویس در دست تعمیر است. بعداً دوباره تلاش کنید.', 'تلاش دوباره'],
] as const) {
  test(`a failed load of the transfer targets says why and is asked again on retry, in ${locale}`, async ({ page }) => {
    await openHome(page, locale);
    // The client asks once more by itself after such a failure: both answers fail.
    standIn().fault({ kind: 'status', path: '/services/101/transfer/targets', status: 503, code: 'MAINTENANCE', times: 2 });
    await page.getByTestId('change-server').click();
    const dialog = page.getByTestId('transfer-dialog');
    const failed = dialog.getByTestId('transfer-load-failed');
    await expect(failed).toBeVisible();
    await expect(failed).toContainText(failure);
    await expect(dialog.getByTestId('transfer-unavailable')).toHaveCount(0);
    await shoot(page, `transfer-load-failed-${locale}`);
    await failed.getByRole('button', { name: retry }).click();
    await expect(dialog.getByTestId('transfer-list')).toBeVisible();
    const asked = standIn().requests.filter((r) => r.path === '/services/101/transfer/targets').map((r) => r.status);
    expect(asked).toEqual([503, 503, 200]);
  });
}

for (const [locale, servers, connection] of [
  ['en', 'Servers', 'Connection'],
  ['fa', 'سرورها', 'اتصال'],
] as const) {
  test(`the servers screen, the pickers and the transfer dialog in ${locale}`, async ({ page }) => {
    await page.setViewportSize({ width: 1100, height: 760 });
    await openHome(page, locale);
    expect(await page.evaluate(() => document.documentElement.dir)).toBe(locale === 'en' ? 'ltr' : 'rtl');

    await page.getByTestId('pick-service').click();
    await expect(page.getByTestId('service-choice')).toHaveCount(2);
    await shoot(page, `service-picker-${locale}`);
    await page.keyboard.press('Escape');

    await page.getByTestId('pick-second').click();
    await expect(page.getByTestId('relay-result').first()).toContainText('ms');
    await shoot(page, `relay-picker-${locale}`);
    await page.keyboard.press('Escape');

    await page.getByTestId('change-server').click();
    const dialog = page.getByTestId('transfer-dialog');
    await expect(dialog.getByTestId('transfer-list')).toBeVisible();
    await shoot(page, `transfer-list-${locale}`);
    await dialog.locator('[data-server="601"]').click();
    await expect(dialog.getByTestId('transfer-confirm')).toBeVisible();
    await shoot(page, `transfer-confirm-${locale}`);
    await page.keyboard.press('Escape');

    await navigateTo(page, servers);
    const screen = page.getByTestId('servers-screen');
    await screen.getByTestId('test-all').click();
    await expect(screen.getByTestId('probe-main')).toHaveCount(2);
    await screen.getByTestId('node-list').getByRole('button').first().click();
    await expect(screen.getByTestId('node-row').last()).not.toContainText(locale === 'en' ? 'Testing' : 'در حال');
    await shoot(page, `servers-${locale}`);
    await screen.getByTestId('node-row').first().getByRole('button').click();

    await navigateTo(page, connection);
    await page.getByTestId('pick-second').click();
    await expect(page.getByTestId('node-choice')).toHaveCount(2);
    await expect(page.getByTestId('node-choice').last()).toContainText('refused');
    await shoot(page, `node-picker-${locale}`);
  });
}
