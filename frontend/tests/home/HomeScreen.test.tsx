import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../src/api';
import { service, subscription, wireGuard } from '../routes/route-records';
import { renderHome, sdkReady, vlessEntry, wgEntry, type HomeOptions } from './render-home';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

// The statistics are a chunk loaded when first shown; loaded once here, so
// that no test's wait goes on their first load.
beforeAll(() => import('../../src/home/stats/ConnectionStats'));

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

// The clock stands still, so that the elapsed time shown is the one asked for
// however long the machine takes to get there; every timer still runs.
const stopTheClock = () => vi.useFakeTimers({ toFake: ['Date'] });

const button = () => screen.getByTestId('connect-button');
const sdkMissing = { ...sdkReady, installed: false };
const wireGuardHome: HomeOptions = {
  services: [{ ...service(1), type_label: 'Gold', traffic: { unlimited: false, total_bytes: 0, used_bytes: 5 * 1024 ** 3, remaining_bytes: null } }],
  connections: [wireGuard(2, [3])],
  selection: { serviceId: 1, connectionId: 2, tunnelId: 3 },
};
const subscriptionHome = (node: 'n1' | 'n2'): HomeOptions => ({
  services: [service(1)],
  connections: [subscription(4)],
  nodes: [vlessEntry, wgEntry],
  selection: { serviceId: 1, connectionId: 4, nodeId: node },
});

describe('HomeScreen', () => {
  it('shows a spinner while the services load', () => {
    renderHome({ services: 'loading' });
    expect(screen.getByRole('status')).toBeTruthy();
    expect(screen.queryByTestId('home-screen')).toBeNull();
  });

  it('shows the error of a failed services query with a retry', async () => {
    const { client } = renderHome({ services: new ApiError({ code: 'NETWORK_ERROR', status: 0, message: 'down' }) });
    const card = screen.getByTestId('services-error');
    expect(card.textContent).toContain('Could not reach the server.');
    expect(client.getQueryState(['services'])?.fetchStatus).toBe('idle');
    fireEvent.click(within(card).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(client.getQueryState(['services'])?.fetchStatus).toBe('fetching'));
  });

  it('offers plans when there is no service, opening only the http(s) buy link', async () => {
    const { opened } = renderHome({ services: [], init: { links: { buy_url: 'https://shop.example/buy' } } });
    expect(screen.getByTestId('no-service').textContent).toContain('You have no active service');
    fireEvent.click(screen.getByRole('button', { name: 'View plans' }));
    await waitFor(() => expect(opened).toEqual(['https://shop.example/buy']));
  });

  it.each([
    ['no SDK status yet: no driver card, the button off', { ...wireGuardHome, sdk: 'never' as const }, false, true],
    ['a WireGuard route with the driver ready', wireGuardHome, false, false],
    ['a WireGuard route without the driver', { ...wireGuardHome, sdk: sdkMissing }, true, true],
    ['an Xray node without the driver', { ...subscriptionHome('n1'), sdk: sdkMissing }, true, false],
    ['a WireGuard node without the driver', { ...subscriptionHome('n2'), sdk: sdkMissing }, true, true],
    ['an expired WireGuard service', { ...wireGuardHome, services: [service(1, 'expired')] }, false, true],
  ])('%s', async (_, options, driverCard, disabled) => {
    renderHome(options);
    await screen.findByTestId('home-screen');
    if (options.sdk !== 'never') await waitFor(() => expect(!!screen.queryByTestId('driver-card')).toBe(driverCard));
    await waitFor(() => expect((button() as HTMLButtonElement).disabled).toBe(disabled));
    expect(!!screen.queryByTestId('driver-card')).toBe(driverCard);
  });

  it('reads "Expired" for an expired plan and shows the selected location', async () => {
    renderHome({ ...wireGuardHome, services: [service(1, 'expired')] });
    expect((await screen.findByTestId('plan-summary')).textContent).toContain('Expired');
    expect(screen.getByTestId('pick-service').textContent).toContain('Germany');
    expect(screen.getByTestId('pick-service').querySelector('[data-flag="DE"]')).toBeTruthy();
    expect(screen.getByTestId('pick-second').textContent).toContain('Tunnel 3');
    expect(screen.getByTestId('change-server').textContent).toContain('Frankfurt');
    expect((screen.getByTestId('change-server') as HTMLButtonElement).disabled).toBe(true);
  });

  it('connects a node, shows the live figures and the elapsed time, and disconnects', async () => {
    stopTheClock();
    const { engines } = renderHome({ ...subscriptionHome('n1'), settings: { xrayMode: 'proxy' } });
    await waitFor(() => expect((button() as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button());
    await screen.findByText('Connected');
    expect(engines.argsOf('xray_start')[0]).toMatchObject({ proxyAddress: '127.0.0.1:10809' });
    expect(screen.getByTestId('elapsed').textContent).toBe('0:00');
    const stats = await screen.findByTestId('connection-stats');
    expect(stats.textContent).toContain('127.0.0.1:10809');
    expect(screen.getByTestId('pick-service').textContent).toContain('Paris');
    expect((screen.getByTestId('pick-service') as HTMLButtonElement).disabled).toBe(true);
    expect(within(screen.getByTestId('split-summary')).getByRole('button').textContent).toBe('Locked while connected');

    fireEvent.click(button());
    await screen.findByText('Tap to connect');
    expect(engines.count('disconnect')).toBe(1);
    expect(screen.queryByTestId('connection-stats')).toBeNull();
  });

  const found = (countryCode: string) => ({
    engines: { connection_status: () => ({ connected: true, active: true, address: '10.8.0.2' }) },
    route: {
      kind: 'wireguard', serviceId: 1, serviceTitle: 'S', connectionId: 2, connectionName: 'C', locationId: 1,
      locationName: 'Edinburgh', countryCode, tunnelId: 3, tunnelName: 'Relay 3',
    },
  });

  it('shows a connection found at start: its route, time and a used-only figure without a ring', async () => {
    const { route, engines } = found('gb-sct');
    stopTheClock();
    localStorage.setItem('activeRoute', JSON.stringify({ route, since: Date.now() - 3725 * 1000 }));
    renderHome({ ...wireGuardHome, engines });
    const stats = await screen.findByTestId('connection-stats');
    expect(screen.getByTestId('elapsed').textContent).toBe('1:02:05');
    expect(screen.getByTestId('pick-service').textContent).toContain('Edinburgh');
    expect(screen.getByTestId('pick-service').querySelector('img[data-flag="GB-SCT"]')).toBeTruthy();
    expect(screen.getByTestId('pick-second').textContent).toContain('Relay 3');
    expect(stats.textContent).toContain('Used');
    expect(stats.textContent).toContain('5 GB');
    expect(stats.textContent).toContain('10.8.0.2');
    expect(screen.queryByTestId('quota-ring')).toBeNull();
  });

  it.each([
    [80, '#fab219'],
    [90, '#d03b3b'],
    [10, 'var(--color-download)'],
  ])('draws the quota ring at %i %% in %s', async (percent, colour) => {
    const { route, engines } = found('DE');
    localStorage.setItem('activeRoute', JSON.stringify({ route, since: Date.now() }));
    const traffic = { unlimited: false, total_bytes: 100 * 1024 ** 2, used_bytes: percent * 1024 ** 2, remaining_bytes: null };
    renderHome({ ...wireGuardHome, services: [{ ...service(1), traffic }], engines });
    const ring = await screen.findByTestId('quota-ring');
    expect(ring.dataset.colour).toBe(colour);
    expect(ring.getAttribute('aria-label')).toBe(`${percent} MB of 100 MB used`);
  });

  it.each([
    ['the list failed', new ApiError({ code: 'NETWORK_ERROR', status: 0, message: 'down' })],
    ['there is no service', []],
  ])('keeps the button of a connection found at start when %s', async (_, services) => {
    const { route, engines } = found('DE');
    localStorage.setItem('activeRoute', JSON.stringify({ route, since: Date.now() }));
    const home = renderHome({ ...wireGuardHome, services, engines });
    await screen.findByText('Connected');
    await waitFor(() => expect((button() as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button());
    await waitFor(() => expect(home.engines.count('disconnect')).toBe(1));
  });

  it('keeps the list it had when a refresh fails', async () => {
    const { client } = renderHome(wireGuardHome);
    await screen.findByTestId('plan-summary');
    const error = new ApiError({ code: 'NETWORK_ERROR', status: 0, message: 'down' });
    await act(async () => {
      client.getQueryCache().find({ queryKey: ['services'] })!.setState({ status: 'error', error });
      // The cache tells its observers on a later tick.
      await new Promise((settle) => setTimeout(settle, 50));
    });
    expect(screen.queryByTestId('services-error')).toBeNull();
    expect(screen.getByTestId('plan-summary').textContent).toContain('Gold');
  });

  it('shows the controller\'s error as a key, never the back end\'s text', async () => {
    renderHome({ ...subscriptionHome('n1'), engines: { xray_start: () => { throw 'xray exited immediately: bad config'; } } });
    await waitFor(() => expect((button() as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button());
    expect((await screen.findByTestId('connection-error')).textContent).toBe('Something went wrong. Please try again.');
    expect(document.body.textContent).not.toContain('bad config');
  });

  it('renders the home screen in Persian, right to left', async () => {
    renderHome({ ...wireGuardHome, locale: 'fa' });
    await screen.findByTestId('home-screen');
    expect(document.documentElement.dir).toBe('rtl');
    expect(screen.getByTestId('connection-status').textContent).not.toBe('Tap to connect');
  });
});
