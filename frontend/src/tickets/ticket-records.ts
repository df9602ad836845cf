import { isRecord } from '../util/is-record';

// The account service's ticket records, read defensively: the service is
// outside the program, so a field of the wrong kind counts as absent.

export type TicketId = string | number;

export interface TicketSummary {
  id: TicketId;
  title: string;
  status: string;
  status_label?: string;
  priority: string;
  priority_label?: string;
  categoryName?: string;
  updated_at?: string;
  has_attachment: boolean;
}

export interface TicketMessage {
  key: string;
  fromSupport: boolean;
  text: string;
  created_at?: string;
  attachment_url?: string;
}

export interface Ticket extends Omit<TicketSummary, 'updated_at' | 'has_attachment'> {
  /** The opening message first, then the comments in conversation order. */
  messages: TicketMessage[];
}

export interface TicketCategory {
  id: TicketId;
  name: string;
}

const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const isId = (value: unknown): value is TicketId =>
  (typeof value === 'number' && Number.isFinite(value)) || (typeof value === 'string' && value !== '');

function head(raw: Record<string, unknown>) {
  return {
    id: raw.id as TicketId,
    title: text(raw.title) ?? '',
    status: text(raw.status) ?? '',
    status_label: filled(raw.status_label),
    priority: text(raw.priority) ?? '',
    priority_label: filled(raw.priority_label),
    categoryName: isRecord(raw.category) ? filled(raw.category.name) : undefined,
  };
}

export function readTicketSummary(raw: unknown): TicketSummary | null {
  if (!isRecord(raw) || !isId(raw.id)) return null;
  return { ...head(raw), updated_at: filled(raw.updated_at), has_attachment: raw.has_attachment === true };
}

export function readTicket(raw: unknown): Ticket | null {
  if (!isRecord(raw) || !isId(raw.id)) return null;
  const opening: TicketMessage = {
    key: 'opening',
    fromSupport: false,
    text: text(raw.message) ?? '',
    created_at: filled(raw.created_at),
    attachment_url: filled(raw.attachment_url),
  };
  const comments = (Array.isArray(raw.comments) ? raw.comments : []).filter(isRecord).map(
    (comment, index): TicketMessage => ({
      key: `comment-${isId(comment.id) ? comment.id : `at-${index}`}`,
      fromSupport: comment.from_admin === true,
      text: text(comment.comment) ?? '',
      created_at: filled(comment.created_at),
      attachment_url: filled(comment.attachment_url),
    }),
  );
  return { ...head(raw), messages: [opening, ...comments] };
}

export function readCategory(raw: unknown): TicketCategory | null {
  if (!isRecord(raw) || !isId(raw.id)) return null;
  return { id: raw.id, name: text(raw.name) ?? String(raw.id) };
}

/** The readable entries of a list; the others are left out. */
export function readAll<T>(list: readonly unknown[] | undefined, read: (raw: unknown) => T | null): T[] {
  return (list ?? []).map(read).filter((entry): entry is T => entry !== null);
}
