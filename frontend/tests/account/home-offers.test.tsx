import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createRef } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { GiftAnimation, type GiftAnimationHandle } from '../../src/account/gift/GiftAnimation';
import type { Service } from '../../src/routes';
import { failed, signedIn, startFakeService } from '../api/fake-service';
import { renderHome } from '../home/render-home';
import { accountAnswer, type AccountWorld } from './render-account';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

// The gift's player and animation are scripted: jsdom draws no SVG animation.
const gift = vi.hoisted(() => ({
  load: vi.fn(),
  item: { goToAndPlay: vi.fn(), destroy: vi.fn(), addEventListener: vi.fn() },
}));
vi.mock('../../src/account/gift/load-gift', () => ({ loadGift: gift.load }));

beforeEach(() => {
  localStorage.clear();
  gift.item.goToAndPlay.mockClear();
  gift.item.destroy.mockClear();
  gift.item.addEventListener.mockClear();
  gift.load.mockReset();
  gift.load.mockResolvedValue({ play: vi.fn(() => gift.item) });
});

const gold: Service = { id: 1, title: 'Gold', status: 'active' };
const aTest = { enabled: true, types: [{ create_type: 'wg', label: 'WireGuard', enabled: true }] };
const noTest = { enabled: true, types: [{ create_type: 'wg', label: 'WireGuard', enabled: true, remaining: 0 }] };
const anOffer = { eligible_campaigns: [{ campaign_id: 11, title: 'Welcome', reward_type: 'CONVERT_CASH' }] };

async function home(world: AccountWorld) {
  const service = startFakeService((request) => accountAnswer(world, request) ?? failed(404, 'NOT_FOUND'));
  await signedIn(1);
  const view = renderHome({ services: world.services, init: world.init });
  await waitFor(() => expect(service.to('/test-config')).toHaveLength(1));
  return { ...view, service };
}

describe('the home screen\'s way to a free test', () => {
  it.each<[string, AccountWorld, string[]]>([
    ['a service and a test left', { services: [gold], testConfig: aTest }, ['View plans', 'Get a free test']],
    ['a service and no test left', { services: [gold], testConfig: noTest }, ['View plans']],
  ])('with %s', async (_, world, buttons) => {
    await home(world);
    const row = (await screen.findByRole('button', { name: 'View plans' })).parentElement!;
    await waitFor(() => expect(within(row).getAllByRole('button').map((b) => b.textContent)).toEqual(buttons));
  });

  it.each<[string, unknown, string[], string]>([
    ['a test left: the test first, the plans beside it', aTest, ['Get a free test', 'View plans'], 'border'],
    ['no test left: the plans alone, filled', noTest, ['View plans'], 'bg-primary'],
  ])('without a service, %s', async (_, testConfig, buttons, look) => {
    await home({ services: [], testConfig, init: { links: { buy_url: 'https://shop.example' } } });
    const card = await screen.findByTestId('no-service');
    await waitFor(() => expect(within(card).getAllByRole('button').map((b) => b.textContent)).toEqual(buttons));
    expect(within(card).getByRole('button', { name: 'View plans' }).className).toContain(look);
  });

  it('opens the free-test dialog', async () => {
    await home({ services: [], testConfig: aTest });
    fireEvent.click(await screen.findByTestId('home-free-test'));
    expect(await screen.findByTestId('free-test-dialog')).toBeTruthy();
  });
});

describe('the offers bubble', () => {
  it('floats with its gift while offers wait, and opens the offers', async () => {
    await home({ services: [gold], offers: anOffer });
    const bubble = await screen.findByTestId('offers-bubble');
    expect(bubble.textContent).toBe("We've got a gift for you");
    const button = within(bubble).getByRole('button', { name: 'View offers' });
    expect(button.getAttribute('title')).toBe('View offers');
    await waitFor(() => expect(gift.load).toHaveBeenCalledTimes(1));
    fireEvent.click(button);
    expect(await screen.findByTestId('offers-list')).toBeTruthy();
  });

  it('is not there without an offer', async () => {
    const view = await home({ services: [gold], offers: { eligible_campaigns: [] } });
    await waitFor(() => expect(view.client.getQueryState(['migration'])?.status).toBe('success'));
    expect(screen.queryByTestId('offers-bubble')).toBeNull();
    expect(gift.load).not.toHaveBeenCalled();
  });
});

describe('the gift animation', () => {
  it('plays once when loaded, again on request only after it has finished, and goes with its screen', async () => {
    const play = vi.fn((_container: Element) => gift.item);
    gift.load.mockResolvedValue({ play });
    const handle = createRef<GiftAnimationHandle>();
    const view = render(<GiftAnimation ref={handle} />);
    await waitFor(() => expect(play).toHaveBeenCalledTimes(1));
    expect(play.mock.calls[0][0]).toBe(screen.getByTestId('gift-animation'));

    handle.current!.replay();
    expect(gift.item.goToAndPlay).not.toHaveBeenCalled();
    const [event, finished] = gift.item.addEventListener.mock.calls[0];
    expect(event).toBe('complete');
    act(() => finished());
    handle.current!.replay();
    handle.current!.replay();
    expect(gift.item.goToAndPlay.mock.calls).toEqual([[0, true]]);

    view.unmount();
    expect(gift.item.destroy).toHaveBeenCalledTimes(1);
  });

  it('shows a still gift when the player or the animation cannot load', async () => {
    gift.load.mockRejectedValue(new Error('chunk failed'));
    render(<GiftAnimation />);
    expect(await screen.findByTestId('gift-icon')).toBeTruthy();
    expect(screen.queryByTestId('gift-animation')).toBeNull();
  });
});
