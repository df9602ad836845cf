import { useEffect, type RefObject } from 'react';

/**
 * Focuses the element once it is on screen, unless the user has already put
 * the focus somewhere. Done after the render's paint rather than in its commit,
 * so that the focus does not force a layout of a screen that is still being
 * put together.
 */
export function useFocusAtStart(ref: RefObject<HTMLElement>): void {
  useEffect(() => {
    const focused = document.activeElement;
    if (focused === null || focused === document.body) ref.current?.focus();
  }, [ref]);
}
