import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AccountScreen } from '../../src/account';
import { createQueryClient } from '../../src/api';
import { AuthProvider } from '../../src/auth';
import { I18nProvider } from '../../src/i18n';
import type { Service } from '../../src/routes';
import { SettingsProvider } from '../../src/settings';
import { failed, ok, startFakeService } from '../api/fake-service';
import { renderAccount, type AccountWorld } from './render-account';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

beforeEach(() => localStorage.clear());

const day = 86_400_000;
const gib = 1024 ** 3;
const inDays = (days: number) => new Date(Date.now() + days * day).toISOString();

const services: Service[] = [
  {
    id: 101,
    title: 'Premium',
    status: 'active',
    expires_at: inDays(19.5),
    traffic: { unlimited: false, total_bytes: 100 * gib, used_bytes: 12 * gib, remaining_bytes: 88 * gib },
    renewal: { url: 'https://shop.example/renew/101', near_expiry: false },
  },
  {
    id: 102,
    title: 'Basic',
    status: 'expired',
    expires_at: inDays(-3),
    traffic: { unlimited: false, total_bytes: 10 * gib, used_bytes: 3 * gib, remaining_bytes: 7 * gib },
    renewal: { url: 'https://shop.example/renew/102', near_expiry: false },
  },
  { id: 103, title: 'New plan', status: 'pending' },
  { id: 104, title: 'Odd', status: 'suspended', renewal: { url: 'javascript:alert(1)', near_expiry: true } },
];

const profile = { mobile: '09120000000', name: 'Demo customer', status: 'VIP', created_at: '2024-03-05T10:00:00Z', password_set: true };

async function show(world: AccountWorld = {}) {
  const view = await renderAccount(<AccountScreen />, {
    services,
    profile,
    init: { links: { buy_url: 'https://shop.example/plans' } },
    ...world,
  });
  await screen.findByTestId('account-screen');
  return view;
}

const rows = () =>
  screen.getAllByTestId('account-service').map((row) => [
    within(row).getByTestId('account-service-title').textContent,
    within(row).queryByTestId('account-service-line')?.textContent ?? null,
    within(row).getByTestId('account-service-status').textContent,
    within(row).queryByRole('button', { name: 'Renew' }) !== null,
  ]);

describe('the account screen', () => {
  it('shows the profile with each value in its own direction', async () => {
    await show();
    const card = screen.getByTestId('profile-card');
    await waitFor(() => expect(card.textContent).toContain('09120000000'));
    expect(card.textContent).toBe(
      'Mobile number09120000000NameDemo customerStatusVIPMember since Mar 5, 2024A password is set on this account.',
    );
    expect(within(card).getByText('Demo customer').getAttribute('dir')).toBe('auto');
  });

  it('shows a profile without a name, state or password', async () => {
    await show({ profile: { mobile: '0912', created_at: '2024-03-05T10:00:00Z', password_set: false } });
    await waitFor(() =>
      expect(screen.getByTestId('profile-card').textContent).toBe(
        'Mobile number0912Member since Mar 5, 2024No password is set. You sign in with a code each time.',
      ),
    );
  });

  it('says the profile could not be read and still lists the services', async () => {
    await show({ route: (r) => (r.path === '/profile' ? failed(404, 'NOT_FOUND') : undefined) });
    await waitFor(() => expect(screen.getByTestId('profile-card').textContent).toBe('Something went wrong'));
    await waitFor(() => expect(screen.getAllByTestId('account-service')).toHaveLength(4));
  });

  it('lists every service with its days, traffic, state and renewal', async () => {
    await show();
    await waitFor(() => expect(screen.getAllByTestId('account-service')).toHaveLength(4));
    expect(rows()).toEqual([
      ['Premium', '20 days left · 12 GB of 100 GB used', 'Connected', true],
      ['Basic', ' · 3 GB of 10 GB used', 'Expired', true],
      ['New plan', null, 'Awaiting provisioning', false],
      // A renewal address that is not a web address gets no button.
      ['Odd', null, 'suspended', false],
    ]);
  });

  it('opens the renewal and purchase addresses through the opener', async () => {
    const view = await show();
    await waitFor(() => expect(screen.getAllByTestId('account-service')).toHaveLength(4));
    const [premium, basic] = screen.getAllByTestId('account-service');
    // An expired plan's renewal is the filled button, an active one's the plain one.
    expect(within(basic).getByRole('button', { name: 'Renew' }).className).toContain('bg-primary');
    expect(within(premium).getByRole('button', { name: 'Renew' }).className).not.toContain('bg-primary');
    fireEvent.click(within(basic).getByRole('button', { name: 'Renew' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'View plans' })).toHaveProperty('disabled', false));
    fireEvent.click(screen.getByRole('button', { name: 'View plans' }));
    await waitFor(() => expect(view.opened).toEqual(['https://shop.example/renew/102', 'https://shop.example/plans']));
  });

  it('says there is no service', async () => {
    await show({ services: [] });
    await waitFor(() => expect(screen.getByTestId('services-card').textContent).toContain('You have no active service'));
  });

  it.each<[string, AccountWorld, boolean, boolean]>([
    ['offers waiting and a test left', { offers: { eligible_campaigns: [{ campaign_id: 11 }] }, testConfig: { enabled: true, types: [{ create_type: 'wg', label: 'WG', enabled: true }] } }, true, true],
    ['only blocked offers and every test used', {
      offers: { eligible_services: [{ service: services[0], migration: { campaign_id: 5, claimable: false } }] },
      testConfig: { enabled: true, types: [{ create_type: 'wg', label: 'WG', enabled: true, remaining: 0 }] },
    }, false, false],
  ])('shows the offers and free-test buttons with %s', async (_, world, offers, freeTest) => {
    const view = await show(world);
    await waitFor(() => expect(view.service.to('/migration')).toHaveLength(1));
    await waitFor(() => expect(view.service.to('/test-config')).toHaveLength(1));
    await waitFor(() => expect(screen.queryByTestId('account-offers') !== null).toBe(offers));
    expect(screen.queryByTestId('account-free-test') !== null).toBe(freeTest);
  });

  it('opens the offers and free-test dialogs', async () => {
    await show({
      offers: { eligible_campaigns: [{ campaign_id: 11, title: 'Welcome', reward_type: 'CONVERT_CASH' }] },
      testConfig: { enabled: true, types: [{ create_type: 'wg', label: 'WireGuard', enabled: true }] },
    });
    fireEvent.click(await screen.findByTestId('account-offers'));
    expect(await screen.findByTestId('offers-dialog')).toBeTruthy();
    fireEvent.click(within(screen.getByTestId('offers-dialog')).getAllByRole('button', { name: 'Close' })[0]);
    await waitFor(() => expect(screen.queryByTestId('offers-dialog')).toBeNull());
    fireEvent.click(await screen.findByTestId('account-free-test'));
    expect(await screen.findByTestId('test-options')).toBeTruthy();
  });

  it('asks nothing of the account while signed out', async () => {
    const service = startFakeService(() => ok({}));
    render(
      <QueryClientProvider client={createQueryClient()}>
        <I18nProvider>
          <SettingsProvider>
            <AuthProvider>
              <AccountScreen />
            </AuthProvider>
          </SettingsProvider>
        </I18nProvider>
      </QueryClientProvider>,
    );
    await screen.findByTestId('account-screen');
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(service.requests.map((r) => r.path).filter((path) => path !== '/init')).toEqual([]);
  });
});
