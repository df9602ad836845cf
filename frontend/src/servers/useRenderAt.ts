import { useEffect, useState } from 'react';

// A timer cannot wait longer than this; a later moment is reached in steps.
const longestTimerMs = 2 ** 31 - 1;

/**
 * Draws the component again once the moment `at` (milliseconds since the
 * epoch) has passed, so what depends on the time then changes on screen
 * without waiting for something else to draw it. Null waits for nothing.
 */
export function useRenderAt(at: number | null): void {
  const [wakes, setWakes] = useState(0);
  useEffect(() => {
    if (at === null) return;
    const timer = setTimeout(() => setWakes((count) => count + 1), Math.min(Math.max(at - Date.now(), 0), longestTimerMs));
    return () => clearTimeout(timer);
  }, [at, wakes]);
}
