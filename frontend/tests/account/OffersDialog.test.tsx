import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { OffersDialog } from '../../src/account';
import type { Service } from '../../src/routes';
import { failed, ok, type FakeService, type Reply } from '../api/fake-service';
import { deferred } from '../connection/harness';
import { Reopenable, renderAccount, type AccountWorld } from './render-account';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));
const confetti = vi.hoisted(() => vi.fn());
vi.mock('../../src/account/confetti', () => ({ launchConfetti: confetti }));

beforeEach(() => {
  localStorage.clear();
  confetti.mockClear();
});

const gold: Service = { id: 1, title: 'Gold', type_label: 'Gold 30 days', status: 'active' };
const silver: Service = { id: 2, title: 'Silver', status: 'active' };
const bronze: Service = { id: 3, title: 'Bronze', status: 'active' };
const old: Service = { id: 4, title: 'Old', status: 'expired' };
const test: Service = { id: 5, title: 'Test', status: 'active', is_test: true };

const onService = (service: Service, migration: object) => ({ service, migration: { campaign_id: 5, ...migration } });


const claims = (service: FakeService) => service.to('/migration/claim').map((r) => r.body);
const dialog = () => screen.getByTestId('offers-dialog');
const card = async (campaign: number) => {
  await waitFor(() => expect(document.querySelector(`[data-campaign="${campaign}"]`)).toBeTruthy());
  return document.querySelector<HTMLElement>(`[data-campaign="${campaign}"]`)!;
};
const claim = async (campaign: number) => fireEvent.click(within(await card(campaign)).getByTestId('offer-claim'));
const choose = (text: string) => fireEvent.click(screen.getAllByTestId('claim-choice').find((c) => c.textContent?.includes(text))!);
const close = () => fireEvent.click(within(dialog()).getAllByRole('button', { name: 'Close' })[0]);

async function open(world: AccountWorld) {
  const view = await renderAccount(<Reopenable dialog={OffersDialog} />, world);
  await screen.findByTestId('offers-dialog');
  return view;
}

describe('claiming an offer through its steps', () => {
  const claimed = ok({ claim: { granted_days: 7 }, service: { id: 2, title: 'Silver', expires_at: '2030-01-01T12:00:00Z' } });

  it.each<[string, AccountWorld, number, (() => void)[], string, string[], object]>([
    [
      'bonus days on one of two claimable services: the service step',
      {
        services: [gold, silver, old],
        offers: {
          eligible_services: [
            onService(gold, { reward_type: 'GIFT_DAYS', granted_days: 7 }),
            onService(silver, { reward_type: 'GIFT_DAYS', granted_days: 7 }),
            onService(old, { reward_type: 'GIFT_DAYS', granted_days: 7, claimable: false, unclaimable_reason: 'Renew first.' }),
          ],
        },
      },
      5,
      [() => choose('Silver')],
      'Apply to which service?',
      // The type label with the title beneath it, then the grant.
      ['Gold 30 daysGold7 bonus days', 'Silver7 bonus days'],
      { campaign_id: 5, user_service_id: 2 },
    ],
    [
      'traffic from one of two services to one of two others: the source and destination steps',
      {
        services: [gold, silver, bronze, { ...bronze, id: 6, title: 'Copper' }, test],
        offers: {
          eligible_services: [
            onService(gold, { reward_type: 'BUY_TRAFFIC', granted_gb: 20 }),
            onService(silver, { reward_type: 'BUY_TRAFFIC', granted_gb: 20 }),
          ],
        },
      },
      5,
      [() => choose('Gold'), () => choose('Copper')],
      'Choose the destination service',
      ['Silver', 'Bronze', 'Copper'],
      { campaign_id: 5, user_service_id: 1, target_user_service_id: 6 },
    ],
    [
      'a trial without any usable service: the type step',
      {
        services: [old, test],
        init: { service_types: { wireguard: 'WireGuard', xray: '' } },
        offers: { eligible_campaigns: [{ campaign_id: 12, title: 'Trial', reward_type: 'TRIAL', offer: { granted_gb: 5, days: 3 } }] },
      },
      12,
      [() => choose('xray')],
      'Choose the service type',
      ['WireGuard', 'xray'],
      { campaign_id: 12, service_type: 'xray' },
    ],
    [
      'a campaign of bonus days: no step',
      { services: [gold], offers: { eligible_campaigns: [{ campaign_id: 11, title: 'Welcome', reward_type: 'GIFT_DAYS', offer: { days: 7 } }] } },
      11,
      [],
      '',
      [],
      { campaign_id: 11 },
    ],
  ])('%s', async (_, world, campaign, picks, subtitle, choices, body) => {
    const view = await open({ ...world, route: (r) => (r.path === '/migration/claim' ? claimed : undefined) });
    await claim(campaign);
    for (const [index, pick] of picks.entries()) {
      const step = await screen.findByTestId('claim-step');
      if (index === picks.length - 1) {
        expect(within(dialog()).getByText(subtitle)).toBeTruthy();
        expect(screen.getAllByTestId('claim-choice').map((c) => c.textContent)).toEqual(choices);
      }
      expect(step).toBeTruthy();
      pick();
    }
    await screen.findByTestId('claim-result');
    expect(claims(view.service)).toEqual([body]);
    expect(within(dialog()).getByTestId('claim-grant').textContent).toBe('7 days were added');
    expect(within(dialog()).getByTestId('claim-service').textContent).toBe('Silver');
    expect(within(dialog()).getByTestId('claim-expiry').textContent).toBe('Now valid until Jan 1, 2030');
    expect(confetti).toHaveBeenCalledTimes(1);
  });

  it('shows on a card how many services it applies to, and a step leads back to the list', async () => {
    await open({
      services: [gold, silver, old],
      offers: {
        eligible_services: [
          onService(gold, { reward_type: 'GIFT_DAYS', granted_days: 7 }),
          onService(silver, { reward_type: 'GIFT_DAYS', granted_days: 7 }),
          onService(old, { reward_type: 'GIFT_DAYS', granted_days: 7, claimable: false }),
        ],
      },
    });
    expect(within(await card(5)).getByTestId('offer-applies').textContent).toBe('Applies to 2 of your services');
    await claim(5);
    await screen.findByTestId('claim-step');
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByTestId('claim-step')).toBeNull();
    expect(screen.getByTestId('offers-list')).toBeTruthy();
  });
});

describe('the offer cards', () => {
  it('show the sections, expiry, grants, blocked reasons and the service\'s texts as plain text', async () => {
    const day = 86_400_000;
    await open({
      services: [gold],
      offers: {
        eligible_services: [
          onService(gold, { campaign_id: 5, campaign_title: '<img src=x onerror="window.hit=1">', reward_type: 'GIFT_DAYS', granted_days: 7, campaign_expire: new Date(Date.now() + 2.5 * day).toISOString(), claim_button_text: 'Add a week' }),
          onService(old, { campaign_id: 6, campaign_title: 'Blocked', reward_type: 'GIFT_DAYS', claimable: false, unclaimable_reason: '<b>Renew</b> first.' }),
          onService(old, { campaign_id: 7, campaign_title: 'Ran out', reward_type: 'GIFT_DAYS', expired: true, campaign_expire: new Date(Date.now() - day).toISOString() }),
        ],
        eligible_campaigns: [{ campaign_id: 11, title: 'Welcome', description: 'Seven days on us.', reward_type: 'GIFT_DAYS', offer: { days: 7 } }],
      },
    });
    const list = await screen.findByTestId('offers-list');
    expect(within(list).getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual([
      'For your services',
      '<img src=x onerror="window.hit=1">',
      'Blocked',
      'Ran out',
      'For you',
      'Welcome',
    ]);
    expect(list.querySelector('img, b')).toBeNull();
    const first = await card(5);
    expect(within(first).getByTestId('offer-expiry').textContent).toBe('3 days left');
    expect(within(first).getByTestId('offer-grant').textContent).toBe('7 bonus days');
    expect(within(first).getByTestId('offer-claim').textContent).toBe('Add a week');
    expect(within(await card(6)).getByTestId('offer-blocked').textContent).toBe('<b>Renew</b> first.');
    expect(within(await card(7)).getByTestId('offer-blocked').textContent).toBe('Expired');
    expect(within(await card(7)).getByTestId('offer-expiry').textContent).toBe('Expired');
    const welcome = await card(11);
    expect(within(welcome).queryByTestId('offer-grant')).toBeNull();
    expect(within(welcome).getByTestId('offer-claim').textContent).toBe('Claim');
  });

  it('waits on every claim button while a claim runs', async () => {
    const answer = deferred<Reply>();
    await open({
      services: [gold],
      offers: { eligible_campaigns: [{ campaign_id: 11, reward_type: 'CONVERT_CASH' }, { campaign_id: 12, reward_type: 'CONVERT_CASH' }] },
      route: (r) => (r.path === '/migration/claim' ? answer.promise : undefined),
    });
    await claim(11);
    await waitFor(() => expect(screen.getAllByTestId('offer-claim').every((b) => (b as HTMLButtonElement).disabled)).toBe(true));
    expect(screen.getAllByTestId('offer-claim').map((b) => b.textContent)).toEqual(['Claiming…', 'Claiming…']);
    await act(async () => answer.resolve(ok({ claim: {}, service: null })));
    expect((await screen.findByTestId('claim-result')).textContent).toContain('Added to your balance');
  });
});

describe('the faces of the dialog', () => {
  it('says when there are no offers', async () => {
    await open({ offers: { eligible_services: [], eligible_campaigns: [] } });
    expect((await screen.findByTestId('offers-none')).textContent).toBe('You have no offers right now.');
  });

  it('shows a failed load with a retry that asks again', async () => {
    let fail = true;
    const view = await open({
      offers: { eligible_campaigns: [{ campaign_id: 11, title: 'Welcome', reward_type: 'CONVERT_CASH' }] },
      route: (r) => (r.path === '/migration' && fail ? failed(404, 'NOT_FOUND') : undefined),
    });
    const failure = await screen.findByTestId('offers-error');
    expect(failure.textContent).toContain('Not found.');
    fail = false;
    fireEvent.click(within(failure).getByRole('button', { name: 'Retry' }));
    await card(11);
    expect(view.service.to('/migration')).toHaveLength(2);
  });

  it('keeps the list after a failed claim and shows why under it', async () => {
    await open({
      services: [gold, silver],
      offers: { eligible_services: [onService(gold, { reward_type: 'GIFT_DAYS' }), onService(silver, { reward_type: 'GIFT_DAYS' })] },
      route: (r) => (r.path === '/migration/claim' ? failed(409, 'MIGRATION_CLAIM_FAILED') : undefined),
    });
    await claim(5);
    choose('Silver');
    const error = await screen.findByTestId('offers-claim-error');
    expect(error.textContent).toBe('That offer could not be claimed. It may already have been used.');
    expect(screen.queryByTestId('claim-step')).toBeNull();
    expect(screen.getByTestId('offers-list')).toBeTruthy();
    expect(confetti).not.toHaveBeenCalled();
  });
});

describe('closing the dialog', () => {
  const world = (claimedId: number): AccountWorld => ({
    services: [gold, silver],
    selection: { serviceId: 1, connectionId: 10, tunnelId: 100, nodeId: null },
    offers: { eligible_campaigns: [{ campaign_id: 11, reward_type: 'GIFT_DAYS', offer: { days: 7 } }] },
    route: (r) => (r.path === '/migration/claim' ? ok({ claim: { granted_days: 7 }, service: { id: claimedId, title: 'X' } }) : undefined),
  });

  it.each<[string, number, object]>([
    ['selects the claimed service once the refreshed list holds it', 2, { serviceId: 2, connectionId: null, tunnelId: null, nodeId: null }],
    ['leaves the selection when the refreshed list does not hold it', 9, { serviceId: 1, connectionId: 10, tunnelId: 100, nodeId: null }],
  ])('%s', async (_, claimedId, selection) => {
    const view = await open(world(claimedId));
    await claim(11);
    await screen.findByTestId('claim-result');
    const fetched = view.service.to('/services').length;
    close();
    await waitFor(() => expect(view.service.to('/services').length).toBe(fetched + 1));
    await waitFor(() => expect(view.selection()).toEqual(selection));
    // The next opening starts on the list again.
    fireEvent.click(screen.getByRole('button', { name: 'open again' }));
    expect(await screen.findByTestId('offers-list')).toBeTruthy();
    expect(screen.queryByTestId('claim-result')).toBeNull();
  });

  it('keeps an answer that comes after closing out of the next opening, and lets that opening show its own', async () => {
    const first = deferred<Reply>();
    const second = deferred<Reply>();
    const answers = [first, second];
    const view = await open({
      services: [gold, silver],
      offers: { eligible_campaigns: [{ campaign_id: 11, reward_type: 'CONVERT_CASH' }, { campaign_id: 12, reward_type: 'CONVERT_CASH' }] },
      route: (r) => (r.path === '/migration/claim' ? answers.shift()!.promise : undefined),
    });
    await claim(11);
    await waitFor(() => expect(claims(view.service)).toHaveLength(1));
    close();
    fireEvent.click(screen.getByRole('button', { name: 'open again' }));
    await claim(12);
    await waitFor(() => expect(claims(view.service)).toHaveLength(2));
    // The earlier claim's failure belongs to the opening that was closed.
    await act(async () => first.resolve(failed(409, 'MIGRATION_CLAIM_FAILED')));
    expect(screen.queryByTestId('offers-claim-error')).toBeNull();
    // This opening's claim is still under way and then shows its own result.
    expect(screen.getAllByTestId('offer-claim').map((b) => b.textContent)).toEqual(['Claiming…', 'Claiming…']);
    await act(async () => second.resolve(ok({ claim: { granted_days: 3 }, service: { id: 2, title: 'Silver' } })));
    expect((await screen.findByTestId('claim-grant')).textContent).toBe('3 days were added');
  });

  it('lets a claim that succeeds after closing select its service and show nothing in the next opening', async () => {
    const answer = deferred<Reply>();
    const view = await open({
      services: [gold, silver],
      selection: { serviceId: 1 },
      offers: { eligible_campaigns: [{ campaign_id: 11, reward_type: 'GIFT_DAYS', offer: { days: 7 } }] },
      route: (r) => (r.path === '/migration/claim' ? answer.promise : undefined),
    });
    await claim(11);
    await waitFor(() => expect(claims(view.service)).toHaveLength(1));
    close();
    fireEvent.click(screen.getByRole('button', { name: 'open again' }));
    await card(11);
    await act(async () => answer.resolve(ok({ claim: { granted_days: 7 }, service: { id: 2, title: 'Silver' } })));
    await waitFor(() => expect(view.selection()).toMatchObject({ serviceId: 2, connectionId: null }));
    expect(screen.queryByTestId('claim-result')).toBeNull();
    expect(confetti).not.toHaveBeenCalled();
    // Its card is not held back by a claim that belonged to the closed opening.
    expect((within(await card(11)).getByTestId('offer-claim') as HTMLButtonElement).disabled).toBe(false);
  });
});
