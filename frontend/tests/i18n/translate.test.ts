import { describe, expect, it } from 'vitest';
import type { Dictionary } from '../../src/i18n/en';
import { translate, type PlaceholderValues } from '../../src/i18n/translate';

const dictionary = {
  'home.daysLeft': '{days} days left',
  'login.otpSubtitle': 'We sent a {length}-digit code to {mobile}.',
  'tray.show': 'Show {app}',
  'x.twice': '{a} and {a} and {b_2}',
  'x.odd': 'keep {not a name} and {} and {toString}',
} as unknown as Dictionary;

describe('translate', () => {
  it.each<[string, string, PlaceholderValues | undefined, string]>([
    ['fills a placeholder', 'home.daysLeft', { days: 3 }, '3 days left'],
    ['returns the text unchanged without values', 'home.daysLeft', undefined, '{days} days left'],
    ['keeps placeholders it has no value for', 'login.otpSubtitle', { length: 6 }, 'We sent a 6-digit code to {mobile}.'],
    ['fills every occurrence of a name', 'x.twice', { a: 'x', b_2: 'y' }, 'x and x and y'],
    ['does not expand a placeholder inside a value', 'tray.show', { app: '{app}' }, 'Show {app}'],
    ['does not expand a value that names another placeholder', 'x.twice', { a: '{b_2}', b_2: 'B' }, '{b_2} and {b_2} and B'],
    ['takes "$" patterns in values literally', 'tray.show', { app: "$& $1 $'" }, "Show $& $1 $'"],
    ['fills only own values, not inherited ones', 'x.odd', {}, 'keep {not a name} and {} and {toString}'],
    ['shows a key that is in no dictionary as itself', 'no.such.key', { days: 1 }, 'no.such.key'],
    ['does not find "__proto__"', '__proto__', undefined, '__proto__'],
    ['does not find "toString"', 'toString', undefined, 'toString'],
    ['does not find "constructor"', 'constructor', undefined, 'constructor'],
    ['does not find "hasOwnProperty"', 'hasOwnProperty', undefined, 'hasOwnProperty'],
  ])('%s', (_, key, values, expected) => {
    expect(translate(dictionary, key, values)).toBe(expected);
  });

  it('fills a placeholder named "__proto__" only from an own value', () => {
    const dict = { 'x.proto': 'a {__proto__} b' } as unknown as Dictionary;
    expect(translate(dict, 'x.proto', {})).toBe('a {__proto__} b');
    expect(translate(dict, 'x.proto', JSON.parse('{"__proto__": "v"}'))).toBe('a v b');
  });
});
