import { useLayoutEffect, type RefObject } from 'react';

/**
 * Takes what the user typed into a field before the page's script took over
 * the screen written into the page document: the field shows it, but the
 * state the field is bound to does not hold it yet, and would otherwise wipe
 * it at the next render.
 */
export function useKeepTyped(ref: RefObject<HTMLInputElement>, value: string, onChange: (typed: string) => void): void {
  useLayoutEffect(() => {
    const typed = ref.current?.value;
    if (typed !== undefined && typed !== value) onChange(typed);
    // Only what was there when the field first rendered.
  }, []);
}
