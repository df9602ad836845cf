import { storedSessionMetaName } from '../generated/shared-values';

// The program reads the session store as it serves the page document and
// writes what it found into the document's `meta` of this name: "absent" when
// no session is stored, "present" when one is, "unknown" when the store could
// not be read. A document served by anything else keeps "unread". Only
// "absent" settles anything before the page's own read: the sign-in form can
// then be the first screen, while a stored session still needs its tokens read.

export type StoredSessionMark = 'unread' | 'absent' | 'present' | 'unknown';

export const storedSessionSelector = `meta[name="${storedSessionMetaName}"]`;

/** The `meta` element the build puts into the page document's head, before the program has marked it. */
export const unreadStoredSessionMeta = { name: storedSessionMetaName, content: 'unread' } as const;

const marks: readonly StoredSessionMark[] = ['unread', 'absent', 'present', 'unknown'];

/** What the program found in the session store as it served this document. */
export function storedSessionMark(): StoredSessionMark {
  if (typeof document === 'undefined') return 'unread';
  const content = document.querySelector(storedSessionSelector)?.getAttribute('content');
  return marks.find((mark) => mark === content) ?? 'unread';
}

/** Whether the program found no session stored when it served this document. */
export const storedSessionAbsent = (): boolean => storedSessionMark() === 'absent';
