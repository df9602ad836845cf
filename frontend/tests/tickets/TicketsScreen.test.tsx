import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { failed } from '../api/fake-service';
import { fileAddress, fileOf, pick, renderTickets, ticket, type TicketsWorld } from './render-tickets';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

beforeAll(() => {
  // What the drop-downs need of a browser that jsdom lacks.
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.scrollIntoView ??= () => {};
});

beforeEach(() => {
  localStorage.clear();
  let next = 0;
  URL.createObjectURL = vi.fn(() => `blob:test/${++next}`);
  URL.revokeObjectURL = vi.fn();
});

const rows = () =>
  screen.getAllByTestId('ticket-row').map((row) => [
    within(row).getByTestId('ticket-title').textContent,
    within(row).getByTestId('ticket-details').textContent,
    within(row).getByTestId('ticket-status').textContent,
    within(row).queryByTestId('ticket-has-attachment') !== null,
  ]);

async function openTicket(title: string) {
  fireEvent.click(await screen.findByRole('button', { name: new RegExp(title) }));
  return screen.findByTestId('ticket-conversation');
}

describe('the list of tickets', () => {
  it('names each ticket with its category, priority, time and status', async () => {
    await renderTickets({
      tickets: [
        ticket({ id: 5, title: 'Slow at night', status: 'Wating_Customer', attachment_url: fileAddress('/f/5/a.png') }),
        ticket({ id: 4, title: 'Refund', status: 'On_Hold', status_label: 'On hold', priority: 'urgent', priority_label: 'Urgent' }),
        ticket({ id: 3, title: 'سلام', status: 'Closed', priority: 'low', category: undefined, updated_at: undefined }),
      ],
    });
    await screen.findByTestId('ticket-list');
    expect(rows()).toEqual([
      ['Slow at night', 'Connection · Normal · 3/2/26, 10:15 AM', 'Waiting for you', true],
      ['Refund', 'Connection · Urgent · 3/2/26, 10:15 AM', 'On hold', false],
      ['سلام', 'Low', 'Closed', false],
    ]);
    const badges = screen.getAllByTestId('ticket-status');
    expect(badges[2].className).not.toContain('bg-primary');
    expect(badges[0].className).toContain('bg-primary');
  });

  it('says when there are no tickets', async () => {
    await renderTickets({ tickets: [] });
    expect((await screen.findByTestId('tickets-empty')).textContent).toBe("You haven't opened a ticket yet.");
  });

  it('shows a failed load with its reason and fetches again on Retry', async () => {
    let down = true;
    const { service } = await renderTickets({
      tickets: [ticket({ id: 1 })],
      route: ({ path }) => (down && path === '/tickets' ? failed(503, 'MAINTENANCE') : undefined),
    });
    const failure = await screen.findByTestId('tickets-failure');
    expect(failure.textContent).toContain('The service is under maintenance. Try again later.');
    down = false;
    fireEvent.click(within(failure).getByRole('button', { name: 'Retry' }));
    await screen.findByTestId('ticket-list');
    expect(service.to('/tickets').length).toBeGreaterThanOrEqual(3);
  });
});

describe('a ticket', () => {
  const conversation: TicketsWorld = {
    tickets: [
      ticket({
        id: 7,
        title: 'No handshake',
        message: 'It never connects.\nSince Monday.',
        comments: [
          { id: 1, comment: 'Which server?', from_admin: true, created_at: '2026-03-01T10:00:00Z' },
          { id: 2, comment: 'Frankfurt', from_admin: false, created_at: '2026-03-01T11:00:00Z' },
        ],
      }),
      ticket({ id: 8, title: 'Old question', status: 'Closed' }),
    ],
  };

  it('shows the conversation in order, the opening message first, with its reply box', async () => {
    await renderTickets(conversation);
    await openTicket('No handshake');
    const messages = screen.getAllByTestId('ticket-message');
    expect(messages.map((m) => [m.dataset.author, within(m).getByTestId('message-text').textContent])).toEqual([
      ['you', 'It never connects.\nSince Monday.'],
      ['support', 'Which server?'],
      ['you', 'Frankfurt'],
    ]);
    expect(screen.getByTestId('ticket-details').textContent).toBe('Connection · Normal · #7');
    expect(screen.getByTestId('reply-card')).toBeTruthy();
    expect(screen.queryByTestId('ticket-closed')).toBeNull();

    fireEvent.click(screen.getByTestId('tickets-back'));
    await screen.findByTestId('ticket-list');
  });

  it('shows a closed ticket with the closed notice instead of the reply box', async () => {
    await renderTickets(conversation);
    await openTicket('Old question');
    expect(screen.getByTestId('ticket-closed').textContent).toBe('This ticket is closed. Open a new one to continue.');
    expect(screen.queryByTestId('reply-card')).toBeNull();
  });

  it('says so when the ticket cannot be loaded', async () => {
    await renderTickets({
      tickets: [ticket({ id: 9, title: 'Gone' })],
      route: ({ path }) => (path === '/tickets/9' ? failed(404, 'TICKET_NOT_FOUND') : undefined),
    });
    await screen.findByTestId('ticket-list');
    fireEvent.click(screen.getByRole('button', { name: /Gone/ }));
    expect((await screen.findByTestId('tickets-failure')).textContent).toContain('That ticket could not be found.');
  });
});

describe('attachments of a message', () => {
  // The address names receipt.pdf; a download is offered under the extension of what was served.
  it.each([
    ['an image', 'image/png', 'attachment-image', ''],
    ['a PDF', 'application/pdf', 'attachment-download', 'receipt.pdf'],
    ['a page the service calls HTML', 'text/html', 'attachment-download', 'receipt'],
    ['a drawing with scripts', 'image/svg+xml', 'attachment-download', 'receipt'],
  ])('%s served as %s is shown as %s', async (_, type, shownAs, savedAs) => {
    const path = '/tickets/7/attachments/1/receipt.pdf';
    const { service } = await renderTickets({
      tickets: [ticket({ id: 7, title: 'Files', attachment_url: fileAddress(path) })],
      files: { [path]: { type, text: '<b>x</b>' } },
    });
    await openTicket('Files');
    const shown = await screen.findByTestId(shownAs);
    expect(service.bearer(service.to(path)[0])).toBe('access-1');
    if (shownAs === 'attachment-image') {
      expect(shown.getAttribute('alt')).toBe('Attachment');
    } else {
      expect(shown.getAttribute('download')).toBe(savedAs);
      expect(shown.textContent).toBe('Download');
      expect(screen.queryByTestId('attachment-image')).toBeNull();
    }
  });

  it.each([
    ['one the service cannot find', fileAddress('/tickets/7/attachments/1/x.png'), 1],
    ['one on another origin, without sending anything', 'https://elsewhere.example/x.png', 0],
  ])('fails for %s', async (_, address, requests) => {
    const { service } = await renderTickets({ tickets: [ticket({ id: 7, title: 'Files', attachment_url: address })] });
    await openTicket('Files');
    expect((await screen.findByTestId('attachment-failed')).textContent).toBe('The attachment could not be loaded.');
    expect(service.requests.filter((r) => r.path.endsWith('x.png') || r.base.includes('elsewhere'))).toHaveLength(requests);
  });
});

describe('replying', () => {
  const world = (): TicketsWorld => ({ tickets: [ticket({ id: 7, title: 'No handshake' })] });

  it('sends a reply of three letters with its attachment, then empties the box and fetches the ticket again', async () => {
    const { service } = await renderTickets(world());
    await openTicket('No handshake');
    const box = screen.getByTestId('reply-text');
    fireEvent.change(box, { target: { value: 'ok  ' } });
    expect(screen.getByTestId<HTMLButtonElement>('reply-send').disabled).toBe(true);
    fireEvent.change(box, { target: { value: ' yes \n' } });
    pick(fileOf('trace.PNG', 10, 'image/png'));
    expect(screen.getByTestId('attachment-chip').textContent).toContain('trace.PNG');
    const fetched = service.to('/tickets/7').filter((r) => r.method === 'GET').length;
    fireEvent.click(screen.getByTestId('reply-send'));

    await waitFor(() => expect(screen.getAllByTestId('ticket-message')).toHaveLength(2));
    const sent = service.to('/tickets/7/comments')[0].body as { name: string; text?: string; filename?: string }[];
    expect(sent.map(({ name, text, filename }) => [name, text ?? filename])).toEqual([
      ['comment', 'yes'],
      ['image', 'trace.PNG'],
    ]);
    expect(screen.getByTestId<HTMLTextAreaElement>('reply-text').value).toBe('');
    expect(screen.queryByTestId('attachment-chip')).toBeNull();
    await waitFor(() => expect(service.to('/tickets/7').filter((r) => r.method === 'GET').length).toBe(fetched + 1));
  });

  it('keeps the reply when the service refuses it, and says why', async () => {
    await renderTickets({
      ...world(),
      route: ({ path, method }) => (method === 'POST' && path === '/tickets/7/comments' ? failed(409, 'TICKET_CLOSED') : undefined),
    });
    await openTicket('No handshake');
    fireEvent.change(screen.getByTestId('reply-text'), { target: { value: 'Still broken' } });
    fireEvent.click(screen.getByTestId('reply-send'));
    expect((await screen.findByTestId('form-error')).textContent).toBe('This ticket is closed. Open a new one.');
    expect(screen.getByTestId<HTMLTextAreaElement>('reply-text').value).toBe('Still broken');
  });

  it('refuses a file of the wrong kind or size, keeping the file chosen before', async () => {
    await renderTickets(world());
    await openTicket('No handshake');
    pick(fileOf('scan.pdf'));
    pick(fileOf('scan.pdf.exe'));
    expect(screen.getByTestId('form-error').textContent).toBe('Attach a jpg, png, webp or pdf file.');
    expect(screen.getByTestId('attachment-chip').textContent).toContain('scan.pdf');
    pick(fileOf('huge.png', 4 * 1024 * 1024 + 1));
    expect(screen.getByTestId('form-error').textContent).toBe('That file is larger than 4 MB.');
    expect(screen.getByTestId('attachment-chip').textContent).toContain('scan.pdf');
    fireEvent.click(within(screen.getByTestId('attachment-chip')).getByRole('button', { name: 'Remove' }));
    expect(screen.queryByTestId('attachment-chip')).toBeNull();
    expect(screen.queryByTestId('form-error')).toBeNull();
  });
});

describe('a new ticket', () => {
  async function choose(testId: string, label: string) {
    fireEvent.keyDown(screen.getByTestId(testId), { key: 'Enter' });
    fireEvent.click(await screen.findByRole('option', { name: label }));
  }

  async function fillDraft() {
    fireEvent.click(await screen.findByTestId('new-ticket'));
    const dialog = await screen.findByTestId('new-ticket-dialog');
    fireEvent.change(within(dialog).getByTestId('ticket-subject'), { target: { value: '  Slow evenings ' } });
    await choose('ticket-category', 'Billing');
    await choose('ticket-priority', 'High');
    fireEvent.change(within(dialog).getByTestId('ticket-message-text'), { target: { value: ' It is slow every evening. ' } });
    pick(fileOf('speed.webp', 20, 'image/webp'), within(dialog).getByTestId('attachment-chooser'));
    return dialog;
  }

  const draftShown = (dialog: HTMLElement) => [
    within(dialog).getByTestId<HTMLInputElement>('ticket-subject').value,
    within(dialog).getByTestId('ticket-category').textContent,
    within(dialog).getByTestId('ticket-priority').textContent,
    within(dialog).getByTestId<HTMLTextAreaElement>('ticket-message-text').value,
    within(dialog).queryByTestId('attachment-chip')?.textContent ?? null,
  ];
  const typed = ['  Slow evenings ', 'Billing', 'High', ' It is slow every evening. ', 'speed.webp'];

  it('can be created only with a subject, a category and ten characters of message', async () => {
    await renderTickets();
    fireEvent.click(await screen.findByTestId('new-ticket'));
    const dialog = await screen.findByTestId('new-ticket-dialog');
    const create = within(dialog).getByTestId<HTMLButtonElement>('ticket-create');
    expect(within(dialog).getByTestId('ticket-priority').textContent).toBe('Normal');
    fireEvent.change(within(dialog).getByTestId('ticket-subject'), { target: { value: 'Slow' } });
    fireEvent.change(within(dialog).getByTestId('ticket-message-text'), { target: { value: '123456789  ' } });
    await choose('ticket-category', 'Connection');
    expect(create.disabled).toBe(true);
    fireEvent.change(within(dialog).getByTestId('ticket-message-text'), { target: { value: '1234567890' } });
    expect(create.disabled).toBe(false);
  });

  it('keeps what was typed and chosen when the dialog closes, and when creating fails', async () => {
    let refuse = true;
    const { service } = await renderTickets({
      route: ({ path, method }) => (refuse && method === 'POST' && path === '/tickets' ? failed(422, 'VALIDATION_FAILED') : undefined),
    });
    const dialog = await fillDraft();
    expect(draftShown(dialog)).toEqual(typed);

    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('new-ticket-dialog')).toBeNull());
    fireEvent.click(screen.getByTestId('new-ticket'));
    const reopened = await screen.findByTestId('new-ticket-dialog');
    expect(draftShown(reopened)).toEqual(typed);

    fireEvent.click(within(reopened).getByTestId('ticket-create'));
    expect((await within(reopened).findByTestId('form-error')).textContent).toBe('Some of the details you entered are not valid.');
    expect(draftShown(reopened)).toEqual(typed);
    const sent = service.to('/tickets').find((r) => r.method === 'POST')!.body as { name: string; text?: string; filename?: string }[];
    expect(sent.map(({ name, text, filename }) => [name, text ?? filename])).toEqual([
      ['title', 'Slow evenings'],
      ['category_id', '2'],
      ['priority', 'high'],
      ['message', 'It is slow every evening.'],
      ['image', 'speed.webp'],
    ]);
    refuse = false;
  });

  it('cannot be opened with a kept category once the categories cannot be loaded again', async () => {
    let categoriesFail = false;
    const { client } = await renderTickets({
      route: ({ path }) => (categoriesFail && path === '/tickets/categories' ? failed(503, 'MAINTENANCE') : undefined),
    });
    const dialog = await fillDraft();
    expect(within(dialog).getByTestId<HTMLButtonElement>('ticket-create').disabled).toBe(false);
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('new-ticket-dialog')).toBeNull());

    // The cached categories are gone (expired, say) and asking again fails.
    categoriesFail = true;
    client.removeQueries({ queryKey: ['ticketCategories'] });
    fireEvent.click(screen.getByTestId('new-ticket'));
    const reopened = await screen.findByTestId('new-ticket-dialog');
    await waitFor(() => expect(client.getQueryState(['ticketCategories'])?.status).toBe('error'), { timeout: 20_000 });
    expect(within(reopened).getByTestId('ticket-category').textContent).not.toBe('Billing');
    expect(within(reopened).getByTestId<HTMLButtonElement>('ticket-create').disabled).toBe(true);
  });

  it('opens the created ticket from the answer without asking again, and starts the next one empty', async () => {
    const { service } = await renderTickets();
    const dialog = await fillDraft();
    fireEvent.click(within(dialog).getByTestId('ticket-create'));

    const title = await screen.findByRole('heading', { name: 'Slow evenings' });
    expect(title).toBeTruthy();
    expect(screen.queryByTestId('new-ticket-dialog')).toBeNull();
    expect(service.requests.filter((r) => r.method === 'GET' && /^\/tickets\/\d+$/.test(r.path))).toEqual([]);

    fireEvent.click(screen.getByTestId('tickets-back'));
    fireEvent.click(await screen.findByTestId('new-ticket'));
    const next = await screen.findByTestId('new-ticket-dialog');
    expect(draftShown(next)).toEqual(['', 'Choose a category', 'Normal', '', null]);
  });
});

describe('a ticket on a Persian page', () => {
  it('keeps its number left to right and its English category in its own direction', async () => {
    await renderTickets({ locale: 'fa', tickets: [ticket({ id: 401, title: 'اتصال قطع می‌شود' })] });
    fireEvent.click(await screen.findByRole('button', { name: /اتصال قطع/ }));
    const details = await screen.findByTestId('ticket-details');
    const direction = (text: string) => within(details).getByText(text).closest('[dir]')?.getAttribute('dir');
    // Without the isolate the number reads "401#" inside the right-to-left line.
    expect(direction('#401')).toBe('ltr');
    expect(direction('Connection')).toBe('ltr');
    expect(direction('معمولی')).toBe('rtl');
  });
});
