import { toTime, type DateInput } from './number-format';

const dayMs = 86_400_000;

/** Whole days from now until `date`, rounded up; 0 for a past, absent or unreadable date. */
export function daysLeft(date: DateInput | null | undefined, now: number = Date.now()): number {
  const time = toTime(date);
  if (Number.isNaN(time)) return 0;
  const days = Math.ceil((time - now) / dayMs);
  // Math.ceil of a fraction between -1 and 0 is -0, which shows as "-0".
  return days > 0 ? days : 0;
}
