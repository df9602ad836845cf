import { useDirection } from '@radix-ui/react-direction';
import { useQueryClient } from '@tanstack/react-query';
import { act, fireEvent, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../src/api';
import { App } from '../src/App';
import { useAuth } from '../src/auth';
import { AppProviders } from '../src/registry';
import { useConnection, useSdk } from '../src/connection';
import { useI18n } from '../src/i18n';
import { useNavigation, type ViewId } from '../src/navigation';
import { useSettings } from '../src/settings';
import { emitFakeEvent, setFakeHandler } from '../src/shell/browser';
import { trackEvent } from '../src/telemetry';
import { failed, ok, signedIn, startFakeService, type Route } from './api/fake-service';

vi.mock('../src/telemetry', () => ({ trackEvent: vi.fn(), reportAppError: vi.fn() }));

let trayLabels: unknown[];
let openTickets: number | 'unknown';

// The signed-in screens and the quit question are chunks loaded when first
// shown; loaded once here, so that no test's wait goes on their first load.
beforeAll(() => Promise.all([import('../src/layout/AppLayout'), import('../src/layout/QuitQuestion')]));

const route: Route = (request) => {
  if (request.path === '/init') return ok({ announcements: [] });
  if (request.path === '/tickets/summary') return openTickets === 'unknown' ? failed(500, 'down') : ok({ open_count: openTickets });
  if (request.path === '/auth/logout') return ok(null);
  if (request.path === '/services') return ok([]);
  return failed(404, 'not_found');
};

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('locale', 'en');
  vi.mocked(trackEvent).mockClear();
  trayLabels = [];
  openTickets = 0;
  startFakeService(route);
  setFakeHandler('set_tray_labels', (args) => void trayLabels.push(args.labels));
});

/** Renders the page; `setLocale` changes the language as the settings screen does. */
function renderApp() {
  let i18n: ReturnType<typeof useI18n> | undefined;
  let navigation: ReturnType<typeof useNavigation> | undefined;
  function Handles() {
    i18n = useI18n();
    navigation = useNavigation();
    return null;
  }
  render(
    <AppProviders queryClient={createQueryClient()}>
      <App />
      <Handles />
    </AppProviders>,
  );
  return {
    setLocale: (locale: 'en' | 'fa') => i18n!.setLocale(locale),
    go: (view: string) => navigation!.go(view as ViewId),
  };
}

const events = (name: string) => vi.mocked(trackEvent).mock.calls.filter(([event]) => event === name);
const navButton = (name: string) => within(screen.getByRole('navigation')).getByRole('button', { name });

describe('providers', () => {
  it('each provider can use every provider outside it', () => {
    const { result } = renderHook(
      () => ({
        cache: useQueryClient(),
        i18n: useI18n(),
        direction: useDirection(),
        settings: useSettings(),
        auth: useAuth(),
        sdk: useSdk(),
        connection: useConnection(),
        navigation: useNavigation(),
      }),
      { wrapper: AppProviders },
    );
    expect(result.current.direction).toBe('ltr');
    expect(result.current.navigation.view).toBe('connection');
    expect(result.current.connection.status).toBe('idle');
    act(() => result.current.i18n.setLocale('fa'));
    expect(result.current.direction).toBe('rtl');
  });

  it.each<[string, () => unknown, string]>([
    ['useI18n', useI18n, 'useI18n must be used within I18nProvider'],
    ['useSettings', useSettings, 'useSettings must be used within SettingsProvider'],
    ['useAuth', useAuth, 'useAuth must be used within AuthProvider'],
    ['useSdk', useSdk, 'useSdk must be used within SdkProvider'],
    ['useConnection', useConnection, 'useConnection must be used within ConnectionProvider'],
    ['useNavigation', useNavigation, 'useNavigation must be used within NavigationProvider'],
  ])('%s fails outside its provider', (_, hook, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(hook)).toThrow(message);
  });
});

describe('App', () => {
  it('signed out: a spinner until the session is known, then the sign-in screen under the title bar', async () => {
    renderApp();
    expect(screen.getByRole('status', { name: 'Loading' })).toBeTruthy();
    expect(await screen.findByText('Sign in')).toBeTruthy();
    expect(screen.getByTestId('window-title').textContent).toBe('Halvicor');
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(events('app_open')).toHaveLength(1);
  });

  it('sends the tray labels at start and again in the new language', async () => {
    const page = renderApp();
    await waitFor(() => expect(trayLabels).toEqual([{ show: 'Show Pelvane', quit: 'Quit' }]));
    await screen.findByText('Sign in');
    act(() => page.setLocale('fa'));
    await waitFor(() => expect(trayLabels).toHaveLength(2));
    expect(trayLabels[1]).toEqual({ show: 'نمایش Pelvane', quit: 'خروج' });
  });

  it('a "confirm-quit" while signed out still opens the quit dialog', async () => {
    renderApp();
    await screen.findByText('Sign in');
    act(() => emitFakeEvent('confirm-quit', null));
    expect((await screen.findByRole('dialog')).textContent).toContain('Quit while connected?');
  });

  it('signed in: the side navigation switches views and reports each one shown', async () => {
    await signedIn();
    renderApp();
    await screen.findByRole('navigation');
    expect(navButton('Connection').getAttribute('aria-current')).toBe('page');
    expect(events('screen_view')).toEqual([['screen_view', { screen: 'connection' }]]);

    fireEvent.click(navButton('Settings'));
    expect(navButton('Settings').getAttribute('aria-current')).toBe('page');
    expect(navButton('Connection').getAttribute('aria-current')).toBeNull();
    expect(events('screen_view').map(([, properties]) => properties)).toEqual([
      { screen: 'connection' },
      { screen: 'settings' },
    ]);
    expect(screen.getByTestId('status-pill').textContent).toBe('Not connected');
  });

  it('shows the home screen for "connection" and for an unknown view, and the settings screen for "settings"', async () => {
    await signedIn();
    const page = renderApp();
    const main = await screen.findByRole('main');
    await within(main).findByTestId('no-service');
    act(() => page.go('settings'));
    expect(await within(main).findByTestId('settings-screen')).toBeTruthy();
    expect(within(main).queryByTestId('no-service')).toBeNull();
    act(() => page.go('no-such-view'));
    expect(await within(main).findByTestId('no-service')).toBeTruthy();
  });

  it.each<[string, number | 'unknown', string | null]>([
    ['hidden while unknown', 'unknown', null],
    ['hidden at zero', 0, null],
    ['shown with the count', 3, '3'],
  ])('the open-ticket badge is %s', async (_, count, shown) => {
    openTickets = count;
    await signedIn();
    renderApp();
    await screen.findByRole('navigation');
    if (shown === null) {
      await new Promise((done) => setTimeout(done, 50));
      expect(screen.queryByTestId('open-tickets')).toBeNull();
    } else {
      expect((await screen.findByTestId('open-tickets')).textContent).toBe(shown);
    }
  });

  it('signing out shows the sign-in screen; signing in again shows the view that was open', async () => {
    await signedIn();
    renderApp();
    await screen.findByRole('navigation');
    fireEvent.click(navButton('Account'));
    fireEvent.click(navButton('Sign out'));
    expect(await screen.findByText('Sign in')).toBeTruthy();

    await act(() => signedIn(2));
    await screen.findByRole('navigation');
    expect(navButton('Account').getAttribute('aria-current')).toBe('page');
  });

  it('in Persian the document runs right to left while the title bar stays left to right', async () => {
    localStorage.setItem('locale', 'fa');
    await signedIn();
    renderApp();
    await screen.findByRole('navigation');
    expect(document.documentElement.dir).toBe('rtl');
    expect(screen.getByTestId('titlebar-move-area').parentElement!.getAttribute('dir')).toBe('ltr');
  });
});
