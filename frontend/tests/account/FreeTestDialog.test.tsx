import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { FreeTestDialog } from '../../src/account';
import type { Service } from '../../src/routes';
import { failed, ok, type Reply } from '../api/fake-service';
import { deferred } from '../connection/harness';
import { Reopenable, renderAccount, type AccountWorld } from './render-account';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));
const confetti = vi.hoisted(() => vi.fn());
vi.mock('../../src/account/confetti', () => ({ launchConfetti: confetti }));

beforeEach(() => {
  localStorage.clear();
  confetti.mockClear();
});

const gold: Service = { id: 1, title: 'Gold', status: 'active' };
const made: Service = { id: 900, title: 'Free test', status: 'active', is_test: true };

const options = [
  { create_type: 'wg', label: 'WireGuard, one day', badge: 'Free', enabled: true, remaining: 2 },
  { create_type: 'sub', label: 'Several servers', enabled: true },
  { create_type: 'used', label: 'Used up', enabled: true, remaining: 0 },
  { create_type: 'off', label: 'Switched off', enabled: false, remaining: 5 },
];


const dialog = () => screen.getByTestId('free-test-dialog');
const option = (type: string) => document.querySelector<HTMLButtonElement>(`[data-type="${type}"]`)!;
const createButton = () => screen.getByTestId('test-create') as HTMLButtonElement;
const creations = (service: { to(path: string): { method: string; body: unknown }[] }) =>
  service.to('/test-config').filter((r) => r.method === 'POST').map((r) => r.body);

async function open(world: AccountWorld = {}) {
  const view = await renderAccount(<Reopenable dialog={FreeTestDialog} />, { services: [gold, made], testConfig: { enabled: true, types: options }, ...world });
  await screen.findByTestId('test-options');
  return view;
}

describe('the free-test options', () => {
  it('lists the enabled options with what is left, the used ones dimmed, and waits for a choice', async () => {
    await open();
    expect(screen.getAllByTestId('test-option').map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([
      ['WireGuard, one dayFree2 left', false],
      ['Several servers', false],
      ['Used upAlready used', true],
    ]);
    expect(within(dialog()).getByText('Pick the kind of service you want to try. It is activated straight away.')).toBeTruthy();
    expect(createButton().disabled).toBe(true);
    fireEvent.click(option('sub'));
    expect(option('sub').getAttribute('aria-pressed')).toBe('true');
    expect(createButton().disabled).toBe(false);
  });

  it.each<[string, unknown, string]>([
    ['every enabled option used up', { enabled: true, types: [options[2], options[3]] }, 'You have already used your free test services.'],
    ['no enabled option', { enabled: true, types: [options[3]] }, 'Free test services are not being offered right now.'],
    ['the whole offer switched off', { enabled: false, types: [options[0]] }, 'Free test services are not being offered right now.'],
  ])('says so when %s', async (_, testConfig, text) => {
    await renderAccount(<Reopenable dialog={FreeTestDialog} />, { testConfig });
    expect((await screen.findByTestId('test-none')).textContent).toBe(text);
  });

  it('asks the service afresh at every opening', async () => {
    const view = await open();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByTestId('free-test-dialog')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'open again' }));
    await screen.findByTestId('test-options');
    await waitFor(() => expect(view.service.to('/test-config').filter((r) => r.method === 'GET')).toHaveLength(2));
  });

  it('shows a failed load with a retry', async () => {
    let fail = true;
    await renderAccount(<Reopenable dialog={FreeTestDialog} />, {
      testConfig: { enabled: true, types: options },
      route: (r) => (r.path === '/test-config' && fail ? failed(404, 'NOT_FOUND') : undefined),
    });
    const failure = await screen.findByTestId('test-load-error');
    fail = false;
    fireEvent.click(within(failure).getByRole('button', { name: 'Retry' }));
    expect(await screen.findByTestId('test-options')).toBeTruthy();
  });
});

describe('activating a free test', () => {
  const create = (answer: Reply | Promise<Reply>) => (r: { method: string; path: string }) =>
    r.path === '/test-config' && r.method === 'POST' ? answer : undefined;

  it.each<[string, Record<string, unknown>, string | null]>([
    ['with the first-login gift', { request_id: 'r', first_login_gift: { title: 'Welcome aboard', message: 'A week of priority support.' } }, 'Welcome aboardA week of priority support.'],
    ['with a gift that has no message', { first_login_gift: { title: 'Welcome aboard' } }, null],
    ['without a gift', {}, null],
  ])('%s', async (_, meta, giftText) => {
    const answer = deferred<Reply>();
    const view = await open({ route: create(answer.promise) });
    fireEvent.click(option('wg'));
    fireEvent.click(createButton());
    await waitFor(() => expect(createButton().textContent).toBe('Activating…'));
    expect(createButton().disabled).toBe(true);
    await act(async () => answer.resolve(ok({ service: { id: 900, title: 'Free test' } }, meta)));
    const face = await screen.findByTestId('test-created');
    expect(creations(view.service)).toEqual([{ type: 'wg' }]);
    expect(within(face).getByText('Your test service is ready.')).toBeTruthy();
    expect(within(face).getByTestId('test-created-title').textContent).toBe('Free test');
    expect(within(face).queryByTestId('test-gift')?.textContent ?? null).toBe(giftText);
    expect(confetti).toHaveBeenCalledTimes(1);
    // Only a way out remains.
    expect(within(dialog()).queryByTestId('test-create')).toBeNull();
    expect(within(dialog()).queryByText('Pick the kind of service you want to try. It is activated straight away.')).toBeNull();
  });

  it('keeps the choice after a failure and says why', async () => {
    const answers = [failed(409, 'TEST_CONFIG_FAILED'), ok({ service: { id: 900, title: 'Free test' } })];
    const view = await open({ route: (r) => (r.path === '/test-config' && r.method === 'POST' ? answers.shift() : undefined) });
    fireEvent.click(option('sub'));
    fireEvent.click(createButton());
    expect((await screen.findByTestId('test-error')).textContent).toBe('That test service could not be created. It may no longer be available.');
    expect(option('sub').getAttribute('aria-pressed')).toBe('true');
    // Choosing again clears the error; trying again goes through.
    fireEvent.click(option('wg'));
    expect(screen.queryByTestId('test-error')).toBeNull();
    fireEvent.click(createButton());
    await screen.findByTestId('test-created');
    expect(creations(view.service)).toEqual([{ type: 'sub' }, { type: 'wg' }]);
  });

  it('selects the new service when the dialog closes', async () => {
    const view = await open({ selection: { serviceId: 1, connectionId: 7 }, route: create(ok({ service: { id: 900, title: 'Free test' } })) });
    fireEvent.click(option('wg'));
    fireEvent.click(createButton());
    await screen.findByTestId('test-created');
    fireEvent.click(within(dialog()).getAllByRole('button', { name: 'Close' })[0]);
    await waitFor(() => expect(view.selection()).toEqual({ serviceId: 900, connectionId: null, tunnelId: null, nodeId: null }));
  });

  it('lets a test made after closing select its service, and shows nothing of it in the next opening', async () => {
    const answer = deferred<Reply>();
    const view = await open({ selection: { serviceId: 1 }, route: create(answer.promise) });
    fireEvent.click(option('wg'));
    fireEvent.click(createButton());
    await waitFor(() => expect(creations(view.service)).toHaveLength(1));
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'open again' }));
    await screen.findByTestId('test-options');
    await act(async () => answer.resolve(ok({ service: { id: 900, title: 'Free test' } })));
    await waitFor(() => expect(view.selection()).toMatchObject({ serviceId: 900, connectionId: null }));
    expect(screen.queryByTestId('test-created')).toBeNull();
    expect(confetti).not.toHaveBeenCalled();
    expect(createButton().textContent).toBe('Activate');
  });
});
