import { useLayoutEffect, type RefObject } from 'react';

/**
 * Keeps the document-wide `--content-top` at the bottom edge of `element`,
 * for the screens' floating elements that sit below the notices.
 */
export function useContentTop(element: RefObject<HTMLElement>): void {
  useLayoutEffect(() => {
    const notices = element.current;
    if (!notices) return;
    const write = () => {
      const bottom = Math.round(notices.getBoundingClientRect().bottom);
      document.documentElement.style.setProperty('--content-top', `${bottom}px`);
    };
    write();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(write);
    observer?.observe(notices);
    window.addEventListener('resize', write);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', write);
    };
  }, [element]);
}
