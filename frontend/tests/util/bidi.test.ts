import { describe, expect, it } from 'vitest';
import { firstStrongDirection, isolateText } from '../../src/util/bidi';

describe('the direction a text from the service is written in', () => {
  it.each([
    ['an English sentence ending in a full stop', 'This account service is the local stand-in.', 'ltr'],
    ['a Persian sentence', 'سرویس در دست تعمیر است.', 'rtl'],
    ['a Hebrew word', 'שלום', 'rtl'],
    ['digits before the first word', '2 GB of traffic was added', 'ltr'],
    ['signs and digits before a Persian word', '#12 — هدیه', 'rtl'],
    ['Persian digits before an English word', '۱۲ days', 'ltr'],
    ['Arabic-Indic digits before a Persian word', '٣ روز', 'rtl'],
    ['an emoji before an English word', '🎁 Gift', 'ltr'],
    ['a right-to-left mark before digits', '\u200F123', 'rtl'],
    ['a left-to-right mark before a Persian word', '\u200Eسلام', 'ltr'],
    ['a Persian word inside an isolate, then English', '\u2067سلام\u2069 hello', 'ltr'],
    ['nested isolates skipped as a whole', '\u2066a\u2067ب\u2069c\u2069 د', 'rtl'],
    ['a stray closing isolate', '\u2069 hello', 'ltr'],
  ])('%s', (_, text, direction) => {
    expect(firstStrongDirection(text)).toBe(direction);
  });

  it.each([
    ['an empty text', ''],
    ['a ticket number', '#401'],
    ['Persian digits only', '۴۰۱'],
    ['signs only', '— · …'],
    ['an emoji only', '🙂'],
    ['a text whose only letters are isolated', '\u2068abc\u2069 12'],
  ])('follows what holds it for %s', (_, text) => {
    expect(firstStrongDirection(text)).toBeNull();
  });
});

describe('isolating a text inside another', () => {
  it.each([
    ['left to right', 'ltr', '\u2066#401\u2069'],
    ['right to left', 'rtl', '\u2067#401\u2069'],
    ['by its own first strong character', undefined, '\u2068#401\u2069'],
  ] as const)('%s', (_, direction, isolated) => {
    expect(isolateText('#401', direction)).toBe(isolated);
  });

  it('hides what it isolates from the direction of the text around it', () => {
    expect(firstStrongDirection(`${isolateText('Connection', 'ltr')} · مهم`)).toBe('rtl');
  });
});
