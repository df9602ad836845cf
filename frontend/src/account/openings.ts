import { useCallback, useEffect, useRef } from 'react';

/**
 * Counts the openings of a dialog, so that each request knows whether the
 * opening it was started in is still the one on screen. A mark on the dialog
 * instead would be cleared by a request of the next opening, and an answer to
 * an earlier one would then show up in it.
 *
 * `onClose` runs when the dialog closes (or goes while open), with the latest
 * state of its caller.
 */
export function useOpenings(open: boolean, onClose: () => void) {
  const opening = useRef(0);
  const wasOpen = useRef(open);
  const closing = useRef(onClose);
  closing.current = onClose;

  useEffect(() => {
    if (wasOpen.current && !open) {
      opening.current += 1;
      closing.current();
    }
    wasOpen.current = open;
  }, [open]);

  useEffect(
    () => () => {
      if (!wasOpen.current) return;
      opening.current += 1;
      closing.current();
    },
    [],
  );

  /** A mark for a request starting now. */
  const begin = useCallback(() => opening.current, []);
  /** Whether the dialog was closed since the request with this mark began. */
  const closedSince = useCallback((mark: number) => mark !== opening.current, []);
  return { begin, closedSince };
}
