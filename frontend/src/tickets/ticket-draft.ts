import type { Priority } from './ticket-labels';
import type { TicketCategory } from './ticket-records';

// The new ticket's form, and the rules that let a ticket or a reply be sent.

export const maxSubjectLength = 255;
export const maxMessageLength = 2000;
export const minMessageLength = 10;
export const minReplyLength = 3;

export interface TicketDraft {
  subject: string;
  /** The chosen category's id as text; empty until one is chosen. */
  categoryId: string;
  priority: Priority;
  message: string;
  attachment: File | null;
}

export const emptyDraft: TicketDraft = { subject: '', categoryId: '', priority: 'medium', message: '', attachment: null };

/** Characters once white space at the ends is removed. */
export const trimmedLength = (value: string): number => Array.from(value.trim()).length;

/**
 * A draft kept across a closing may name a category that is no longer among
 * those loaded (their load failed, say): the field then shows none, and none
 * may be sent.
 */
export const canCreate = (draft: TicketDraft, sending: boolean, categories: readonly TicketCategory[]): boolean =>
  !sending &&
  draft.subject.trim() !== '' &&
  categories.some((category) => String(category.id) === draft.categoryId) &&
  trimmedLength(draft.message) >= minMessageLength;

export const canReply = (reply: string, sending: boolean): boolean => !sending && trimmedLength(reply) >= minReplyLength;

/** The fields of POST "/tickets" made from a draft that can be sent. */
export const creationOf = (draft: TicketDraft) => ({
  title: draft.subject.trim(),
  categoryId: draft.categoryId,
  priority: draft.priority,
  message: draft.message.trim(),
  image: draft.attachment ?? undefined,
});
