import { useEffect, useState } from 'react';

const two = (value: number) => String(value).padStart(2, '0');

/** "h:mm:ss" from an hour on, else "m:ss"; plain digits. */
export function formatElapsed(startMs: number, nowMs: number): string {
  const s = Math.max(0, Math.floor((nowMs - startMs) / 1000));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const r = s % 60;
  return h > 0 ? `${h}:${two(m)}:${two(r)}` : `${m}:${two(r)}`;
}

/** The time since `startMs`, re-read every second; the timer runs only while there is a start. */
export function useElapsed(startMs: number | null): string | null {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (startMs === null) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [startMs]);
  return startMs === null ? null : formatElapsed(startMs, now);
}
