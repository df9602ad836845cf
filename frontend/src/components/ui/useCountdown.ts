import { useEffect, useState } from 'react';

function secondsLeft(deadline: number | null | undefined): number {
  if (deadline === null || deadline === undefined) return 0;
  return Math.max(0, Math.ceil((deadline - Date.now()) / 1000));
}

/**
 * Whole seconds left until `deadline` (milliseconds since the epoch), 0 once
 * it has passed or without one. The timer runs only while a deadline exists.
 */
export function useCountdown(deadline: number | null | undefined): number {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (deadline === null || deadline === undefined) return;
    setTick((tick) => tick + 1);
    const timer = setInterval(() => setTick((tick) => tick + 1), 1000);
    return () => clearInterval(timer);
  }, [deadline]);
  return secondsLeft(deadline);
}
