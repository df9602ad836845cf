import type { MessageKey } from '../i18n';

// The service's status and priority codes as the screens name them.

const statusKeys = new Map<string, MessageKey>([
  ['Open', 'tickets.status.open'],
  // Spelled as the service writes it.
  ['Wating_Customer', 'tickets.status.awaitingYou'],
  ['Customer_Reply', 'tickets.status.awaitingSupport'],
  ['Closed', 'tickets.status.closed'],
]);

export const priorities = ['low', 'medium', 'high'] as const;
export type Priority = (typeof priorities)[number];

export const priorityKeys: Readonly<Record<Priority, MessageKey>> = {
  low: 'tickets.priority.low',
  medium: 'tickets.priority.medium',
  high: 'tickets.priority.high',
};

const isPriority = (value: string): value is Priority => (priorities as readonly string[]).includes(value);

export const shortDateTime = { dateStyle: 'short', timeStyle: 'short' } as const;

type Translate = (key: MessageKey) => string;

export const isClosed = (ticket: { status: string }) => ticket.status === 'Closed';

/** The status as shown: a known code's text, else the service's label, else the code. */
export function statusText(ticket: { status: string; status_label?: string }, t: Translate): string {
  const key = statusKeys.get(ticket.status);
  return key ? t(key) : (ticket.status_label ?? ticket.status);
}

export function priorityText(ticket: { priority: string; priority_label?: string }, t: Translate): string {
  return isPriority(ticket.priority) ? t(priorityKeys[ticket.priority]) : (ticket.priority_label ?? ticket.priority);
}
