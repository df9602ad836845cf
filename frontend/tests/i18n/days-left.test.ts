import { describe, expect, it } from 'vitest';
import { daysLeft } from '../../src/i18n/days-left';

const now = Date.UTC(2024, 0, 10, 12);
const day = 86_400_000;

describe('daysLeft', () => {
  it.each<[string, Parameters<typeof daysLeft>[0], number]>([
    ['no date', undefined, 0],
    ['null', null, 0],
    ['an empty text', '', 0],
    ['a text that is no date', 'soon', 0],
    ['a time 1 ms ahead', now + 1, 1],
    ['exactly one day ahead', now + day, 1],
    ['one day and 1 ms ahead', now + day + 1, 2],
    ['a date-time text 3 days ahead', new Date(now + 3 * day).toISOString(), 3],
    ['now', now, 0],
    ['half a day ago', now - day / 2, 0],
    ['a year ago', now - 365 * day, 0],
  ])('%s gives %i', (_, date, expected) => {
    // Object.is tells -0 from 0, which would show as "-0".
    expect(Object.is(daysLeft(date, now), expected)).toBe(true);
  });
});
