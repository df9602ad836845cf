import { describe, expect, it } from 'vitest';
import { en } from '../../src/i18n/en';
import { fa } from '../../src/i18n/fa';

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('dictionaries', () => {
  it('hold the same keys in English and Persian', () => {
    expect(Object.keys(fa).sort()).toEqual(Object.keys(en).sort());
  });

  it('use the same placeholders in both languages', () => {
    const differing = Object.keys(en).filter(
      (key) => placeholders(en[key as keyof typeof en]).join() !== placeholders(fa[key as keyof typeof fa]).join(),
    );
    expect(differing).toEqual([]);
  });

  it('write braces only as whole placeholders, which the page fills in', () => {
    const stray = [...Object.entries(en), ...Object.entries(fa)].filter(([, text]) => /[{}]/.test(text.replace(/\{\w+\}/g, '')));
    expect(stray).toEqual([]);
  });

  it('have no empty text', () => {
    const empty = [...Object.entries(en), ...Object.entries(fa)].filter(([, text]) => text.trim() === '');
    expect(empty).toEqual([]);
  });

  it('write numbers in Persian texts with Persian digits', () => {
    // Placeholders and Latin names such as "V2Ray" aside.
    const numbers = (text: string) => text.replace(/\{\w+\}|[A-Za-z][A-Za-z0-9]*/g, '');
    expect(Object.entries(fa).filter(([, text]) => /[0-9]/.test(numbers(text)))).toEqual([]);
  });

  it('join the Persian verb prefix with a zero-width non-joiner, never with a blank', () => {
    expect(Object.entries(fa).filter(([, text]) => /(^|[\s،])ن?می /.test(text))).toEqual([]);
    expect(fa['quit.title']).toBe('با وجود اتصال خارج می\u200cشوید؟');
    expect(fa['common.refresh']).toBe('به\u200cروزرسانی');
  });

  it('isolate the size of a trial offer left to right inside the Persian sentence', () => {
    expect(fa['offers.grantTrial']).toBe('\u2066{size}\u2069 · {days} روز');
    expect(en['offers.grantTrial']).toBe('{size} · {days} days');
  });
});
