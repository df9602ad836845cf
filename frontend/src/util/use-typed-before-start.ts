import { useEffect, useRef, type RefObject } from 'react';

/**
 * Takes into the page's state what was typed into `ref`'s field while it was
 * still the document's own first screen, before the page's script took it
 * over. Taking over leaves that text in the field but the state still holds
 * the value written at build time, which the field's next render would put
 * back over the text.
 */
export function useTypedBeforeStart(ref: RefObject<HTMLInputElement>, value: string, adopt: (typed: string) => void): void {
  const written = useRef({ value, adopt });
  useEffect(() => {
    const typed = ref.current?.value;
    if (typed !== undefined && typed !== written.current.value) written.current.adopt(typed);
  }, [ref]);
}
