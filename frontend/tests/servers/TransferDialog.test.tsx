import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ConnectionState } from '../../src/connection';
import type { Service } from '../../src/routes';
import { TransferDialog } from '../../src/servers';
import { failed, ok, type Reply, type SeenRequest } from '../api/fake-service';
import { deferred } from '../connection/harness';
import { service } from '../routes/route-records';
import { renderServers, type World } from './render-servers';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

// The dialog reads the connection's state and stops it; both are scripted here.
const connection = vi.hoisted(() => ({ status: 'idle' as ConnectionState, disconnect: vi.fn(async () => {}) }));
vi.mock('../../src/connection', async (original) => ({
  ...(await original<typeof import('../../src/connection')>()),
  useConnection: () => connection,
}));

beforeEach(() => {
  localStorage.clear();
  connection.status = 'idle';
  connection.disconnect = vi.fn(async () => {});
});

const hourMs = 3_600_000;
const gold: Service = {
  ...service(1), title: 'Gold', location: { id: 501, country_code: 'NL', country_name: 'Netherlands', name: 'Amsterdam 1' },
};

const targets = (fields: object = {}) => ({
  available: true,
  max_changes_per_month: 3,
  monthly_change_count: 1,
  countries: [
    {
      country_code: 'NL',
      country_name: 'Netherlands',
      servers: [
        { id: 501, title: 'Amsterdam 1', selectable: true, occupancy_percent: 40 },
        { id: 502, title: 'Amsterdam 2', selectable: true, occupancy_percent: 79, occupancy_label: 'Quiet', health_label: 'Good' },
        { id: 503, type: 'standard', selectable: false, unavailable_reason: 'Full', occupancy_percent: 95 },
      ],
    },
    { country_code: 'DE', country_name: 'Germany', servers: [{ id: 601, title: null, selectable: true, occupancy_percent: 80 }] },
  ],
  ...fields,
});

const transfers = (service: { requests: SeenRequest[] }) =>
  service.requests.filter((r) => r.method === 'POST' && r.path === '/services/1/transfer');
const keysOf = (service: { requests: SeenRequest[] }) => transfers(service).map((r) => (r.body as { request_key: string }).request_key);

async function openDialog(world: World = {}) {
  const onOpenChange = vi.fn();
  const view = await renderServers(<TransferDialog open onOpenChange={onOpenChange} />, {
    services: [gold],
    selection: { serviceId: 1, connectionId: 9, tunnelId: 90, nodeId: 'n1' },
    targets: targets(),
    ...world,
  });
  const dialog = await screen.findByTestId('transfer-dialog');
  return { ...view, dialog, onOpenChange };
}

const server = (id: number) => document.querySelector<HTMLButtonElement>(`[data-server="${id}"]`)!;

async function choose(id: number) {
  await waitFor(() => expect(server(id)).toBeTruthy());
  fireEvent.click(server(id));
  return screen.getByTestId('transfer-confirm');
}

const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

describe('the transfer dialog before a choice', () => {
  it('shows a spinner while the targets load', async () => {
    const { dialog } = await openDialog({ route: (r) => (r.path.endsWith('/targets') ? 'hang' : undefined) });
    await waitFor(() => expect(within(dialog).getByRole('status')).toBeTruthy());
    expect(screen.queryByTestId('transfer-list')).toBeNull();
  });

  it.each<[string, Reply, string]>([
    ['with the service\u2019s reason', ok({ available: false, unavailable_reason: 'Changes paused for maintenance' }), 'Changes paused for maintenance'],
    ['without a reason', ok({ available: false }), 'This service cannot change server right now.'],
    ['when availability is not plainly true', ok({ ...targets(), available: 'yes' }), 'This service cannot change server right now.'],
  ])('says a change is unavailable %s', async (_, reply, text) => {
    await openDialog({ route: (r) => (r.path.endsWith('/targets') ? reply : undefined) });
    expect((await screen.findByTestId('transfer-unavailable')).textContent).toBe(text);
    expect(screen.queryByTestId('transfer-server')).toBeNull();
  });

  it.each([
    ['en', failed(404, 'SERVICE_NOT_FOUND'), 'That service could not be found.', 'Retry'],
    ['fa', failed(404, 'SERVICE_NOT_FOUND'), 'این سرویس پیدا نشد.', 'تلاش دوباره'],
  ] as const)('in %s, says why the targets could not be fetched and lists them once a retry brings them', async (locale, reply, text, retry) => {
    let failing = true;
    const { service } = await openDialog({
      locale,
      route: (r) => (r.path.endsWith('/targets') && failing ? reply : undefined),
    });
    const failure = await screen.findByTestId('transfer-load-failed');
    expect(failure.textContent).toContain(text);
    expect(screen.queryByTestId('transfer-unavailable')).toBeNull();
    failing = false;
    fireEvent.click(within(failure).getByRole('button', { name: retry }));
    await waitFor(() => expect(server(502)).toBeTruthy());
    expect(screen.queryByTestId('transfer-load-failed')).toBeNull();
    expect(service.to('/services/1/transfer/targets').length).toBeGreaterThanOrEqual(2);
  });

  it('enables the servers when a cooldown ends while the list is open', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    try {
      await openDialog({ targets: targets({ cooldown_until: new Date(Date.now() + 2 * hourMs).toISOString() }) });
      await waitFor(() => expect(server(502)).toBeTruthy());
      expect([server(502).disabled, server(601).disabled]).toEqual([true, true]);
      await act(() => vi.advanceTimersByTimeAsync(2 * hourMs + 1000));
      expect([server(501).disabled, server(502).disabled, server(503).disabled, server(601).disabled]).toEqual([true, false, true, false]);
      expect(screen.queryByTestId('transfer-cooldown')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('says so when no server is offered', async () => {
    const { dialog } = await openDialog({ targets: targets({ countries: [] }) });
    await within(dialog).findByText('No other server is available right now.');
  });

  it('fetches the targets again on every opening', async () => {
    const { service, rerender, onOpenChange } = await openDialog();
    await waitFor(() => expect(server(502)).toBeTruthy());
    rerender(<TransferDialog open={false} onOpenChange={onOpenChange} />);
    rerender(<TransferDialog open onOpenChange={onOpenChange} />);
    await waitFor(() => expect(service.to('/services/1/transfer/targets')).toHaveLength(2));
  });

  it('lists the servers by country with their labels, details, occupancy and the current one', async () => {
    const { dialog } = await openDialog();
    await waitFor(() => expect(server(601)).toBeTruthy());
    expect(within(dialog).getByText('1 of 3 changes used this month')).toBeTruthy();
    expect(within(dialog).getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(['Netherlands', 'Germany']);
    const rows = [501, 502, 503, 601].map((id) => {
      const occupancy = within(server(id)).getByTestId('occupancy');
      return [server(id).textContent, occupancy.className.match(/text-(destructive|amber-600|muted-foreground)/)?.[1], server(id).disabled];
    });
    expect(rows).toEqual([
      ['Amsterdam 140%Current', 'muted-foreground', true],
      ['Amsterdam 2Quiet · Good79%', 'muted-foreground', false],
      ['standard-503Full95%', 'destructive', true],
      ['#60180%', 'amber-600', false],
    ]);
    expect(server(501).getAttribute('aria-pressed')).toBe('true');
  });

  it('leaves out the changes line when the service sets no maximum', async () => {
    const { dialog } = await openDialog({ targets: targets({ max_changes_per_month: undefined }) });
    await waitFor(() => expect(server(502)).toBeTruthy());
    expect(within(dialog).queryByText(/changes used/)).toBeNull();
  });

  it.each([
    ['in the past', -hourMs, false, [false, false]],
    ['ahead', 2 * hourMs, true, [true, true]],
  ])('with a cooldown %s', async (_, offset, shown, disabled) => {
    const until = new Date(Date.now() + offset);
    await openDialog({ targets: targets({ cooldown_until: until.toISOString() }) });
    await waitFor(() => expect(server(502)).toBeTruthy());
    const line = screen.queryByTestId('transfer-cooldown');
    expect(line !== null).toBe(shown);
    if (line) {
      const when = new Intl.DateTimeFormat('en-US', { dateStyle: 'short', timeStyle: 'short' }).format(until);
      expect(line.textContent).toBe(`You can change server again ${when}`);
      expect(line.className).toContain('text-amber-600');
    }
    expect([server(502).disabled, server(601).disabled]).toEqual(disabled);
  });
});

describe('confirming a transfer', () => {
  it.each<[ConnectionState, boolean]>([
    ['connected', true],
    ['connecting', true],
    ['idle', false],
  ])('while %s: warns and disconnects first only for a live connection', async (status, live) => {
    connection.status = status;
    const { service, onOpenChange, selections } = await openDialog();
    const face = await choose(502);
    expect(within(face).getByText('Move to Amsterdam 2?')).toBeTruthy();
    expect(within(face).queryByText(/Connecting is stopped first/) !== null).toBe(live);
    const before = service.to('/services').length;

    press('Move to this server');
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(connection.disconnect).toHaveBeenCalledTimes(live ? 1 : 0);
    expect(transfers(service).map((r) => r.body)).toEqual([
      { target_server_id: 502, request_key: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/) },
    ]);
    // Connection and tunnel are chosen afresh for the new server; the node stays.
    expect(selections).toContainEqual({ serviceId: 1, connectionId: null, tunnelId: null, nodeId: 'n1' });
    // Every cached answer was fetched anew before the dialog closed.
    expect(service.to('/services').length).toBeGreaterThan(before);
  });

  it('sends the request only once the connection is down', async () => {
    connection.status = 'connected';
    const down = deferred<void>();
    connection.disconnect = vi.fn(() => down.promise);
    const { service, onOpenChange } = await openDialog();
    await choose(601);
    press('Move to this server');
    await waitFor(() => expect(connection.disconnect).toHaveBeenCalled());
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(transfers(service)).toHaveLength(0);
    await act(async () => down.resolve());
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(transfers(service).map((r) => (r.body as { target_server_id: number }).target_server_id)).toEqual([601]);
  });

  it.each([
    ['TRANSFER_LIMIT_EXCEEDED', 'en', 'You have used all your server changes this month.'],
    ['TRANSFER_IN_PROGRESS', 'en', 'A server change is already in progress.'],
    ['SOMETHING_NEW', 'en', 'Something went wrong. Please try again.'],
    ['TRANSFER_FAILED', 'fa', 'تغییر سرور انجام نشد.'],
  ] as const)('shows %s in %s on the confirmation face and keeps the selection', async (code, locale, text) => {
    connection.status = 'connected';
    const { onOpenChange, selections } = await openDialog({
      locale,
      route: (r) => (r.method === 'POST' && r.path.endsWith('/transfer') ? failed(409, code) : undefined),
    });
    const face = await choose(502);
    fireEvent.click(within(face).getAllByRole('button')[1]);
    expect((await within(face).findByTestId('transfer-error')).textContent).toBe(text);
    expect(screen.getByTestId('transfer-confirm')).toBe(face);
    // The connection stays down; nothing of the selection changed.
    expect(connection.disconnect).toHaveBeenCalledTimes(1);
    expect(selections.at(-1)).toEqual({ serviceId: 1, connectionId: 9, tunnelId: 90, nodeId: 'n1' });
    expect(within(face).getAllByRole('button').every((b) => !(b as HTMLButtonElement).disabled)).toBe(true);
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it('cannot be closed while the request runs', async () => {
    const answer = deferred<Reply>();
    const { onOpenChange, dialog } = await openDialog({
      route: (r) => (r.method === 'POST' && r.path.endsWith('/transfer') ? answer.promise : undefined),
    });
    await choose(502);
    press('Move to this server');
    await screen.findByText('Moving…');
    fireEvent.keyDown(dialog, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.pointerDown(document.body);
    expect(onOpenChange).not.toHaveBeenCalled();
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);

    await act(async () => answer.resolve(ok({ status: 'completed' })));
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
  });

  it('closes otherwise, and the next opening starts on the list without the error', async () => {
    const { onOpenChange, rerender } = await openDialog({
      route: (r) => (r.method === 'POST' && r.path.endsWith('/transfer') ? failed(409, 'TRANSFER_FAILED') : undefined),
    });
    await choose(502);
    press('Move to this server');
    await screen.findByTestId('transfer-error');
    fireEvent.keyDown(screen.getByTestId('transfer-dialog'), { key: 'Escape' });
    expect(onOpenChange).toHaveBeenCalledWith(false);
    rerender(<TransferDialog open={false} onOpenChange={onOpenChange} />);
    rerender(<TransferDialog open onOpenChange={onOpenChange} />);
    await waitFor(() => expect(server(502)).toBeTruthy());
    expect(screen.queryByTestId('transfer-confirm')).toBeNull();
    expect(screen.queryByTestId('transfer-error')).toBeNull();
  });

  it('returns to the list on cancel, keeping the error in view', async () => {
    await openDialog({ route: (r) => (r.method === 'POST' && r.path.endsWith('/transfer') ? failed(409, 'TRANSFER_FAILED') : undefined) });
    await choose(502);
    press('Move to this server');
    await screen.findByTestId('transfer-error');
    press('Cancel');
    expect(screen.getByTestId('transfer-list')).toBeTruthy();
    expect(screen.getByTestId('transfer-error').textContent).toBe('The server could not be changed.');
  });
});

describe('the request key of a transfer', () => {
  it('is kept for a retry of the same server, new for another server and for a new opening', async () => {
    // A gateway that gave up: the service may well have moved the service all the same.
    const { service, rerender, onOpenChange } = await openDialog({
      route: (r) => (r.method === 'POST' && r.path.endsWith('/transfer') ? { status: 504 } : undefined),
    });
    const attempt = async () => {
      const count = transfers(service).length;
      press('Move to this server');
      await waitFor(() => expect(transfers(service)).toHaveLength(count + 1));
      await screen.findByTestId('transfer-error');
    };

    await choose(502);
    await attempt();
    await attempt();
    press('Cancel');
    await choose(601);
    await attempt();
    press('Cancel');
    await choose(502);
    await attempt();
    rerender(<TransferDialog open={false} onOpenChange={onOpenChange} />);
    rerender(<TransferDialog open onOpenChange={onOpenChange} />);
    await choose(502);
    await attempt();

    const keys = keysOf(service);
    const first = (key: string) => keys.indexOf(key);
    expect(transfers(service).map((r) => (r.body as { target_server_id: number }).target_server_id)).toEqual([502, 502, 601, 502, 502]);
    expect(keys.map(first)).toEqual([0, 0, 2, 0, 4]);
  });
});
