import { describe, expect, it } from 'vitest';
import { canCreate, canReply, creationOf, emptyDraft, type TicketDraft } from '../../src/tickets/ticket-draft';
import { priorityText, statusText } from '../../src/tickets/ticket-labels';

const t = (key: string) => `<${key}>`;
const draft = (patch: Partial<TicketDraft>): TicketDraft => ({
  ...emptyDraft,
  subject: 'No handshake',
  categoryId: '1',
  message: 'Ten chars!',
  ...patch,
});

describe('when a ticket can be created', () => {
  const loaded = [{ id: 1, name: 'Connection' }, { id: 'billing', name: 'Billing' }];
  it.each([
    ['a full draft', draft({}), false, loaded, true],
    ['a subject of blanks', draft({ subject: '   ' }), false, loaded, false],
    ['no category', draft({ categoryId: '' }), false, loaded, false],
    ['a category given as text by the service', draft({ categoryId: 'billing' }), false, loaded, true],
    ['a kept category the loaded ones lack', draft({ categoryId: '7' }), false, loaded, false],
    ['a kept category while no categories are loaded', draft({}), false, [], false],
    ['nine characters and white space', draft({ message: '  123456789 \n\t ' }), false, loaded, false],
    ['ten characters inside white space', draft({ message: '  1234567890 \n' }), false, loaded, true],
    ['ten Persian letters', draft({ message: 'سلام خوبید' }), false, loaded, true],
    ['a request running', draft({}), true, loaded, false],
  ])('%s: %s', (_, value, sending, categories, allowed) => {
    expect(canCreate(value, sending, categories)).toBe(allowed);
  });

  it('sends the subject and message trimmed, the category as text and the file as it is', () => {
    const file = new File(['x'], 'scan.pdf');
    expect(creationOf(draft({ subject: ' Slow \n', message: '\n The tunnel is slow. ', attachment: file }))).toEqual({
      title: 'Slow',
      categoryId: '1',
      priority: 'medium',
      message: 'The tunnel is slow.',
      image: file,
    });
  });
});

describe('when a reply can be sent', () => {
  it.each([
    ['ok  ', false, false],
    ['yes', false, true],
    ['  yes \n', false, true],
    ['yes', true, false],
  ])('%j (sending: %s): %s', (reply, sending, allowed) => {
    expect(canReply(reply, sending)).toBe(allowed);
  });
});

describe('status and priority texts', () => {
  it.each([
    [{ status: 'Open' }, '<tickets.status.open>'],
    [{ status: 'Wating_Customer', status_label: 'Waiting' }, '<tickets.status.awaitingYou>'],
    [{ status: 'Customer_Reply' }, '<tickets.status.awaitingSupport>'],
    [{ status: 'Closed' }, '<tickets.status.closed>'],
    [{ status: 'On_Hold', status_label: 'On hold' }, 'On hold'],
    [{ status: 'On_Hold' }, 'On_Hold'],
    [{ status: 'constructor' }, 'constructor'],
  ])('status %j reads %s', (ticket, shown) => {
    expect(statusText(ticket, t)).toBe(shown);
  });

  it.each([
    [{ priority: 'low' }, '<tickets.priority.low>'],
    [{ priority: 'medium', priority_label: 'Medium' }, '<tickets.priority.medium>'],
    [{ priority: 'urgent', priority_label: 'Urgent' }, 'Urgent'],
    [{ priority: 'urgent' }, 'urgent'],
  ])('priority %j reads %s', (ticket, shown) => {
    expect(priorityText(ticket, t)).toBe(shown);
  });
});
