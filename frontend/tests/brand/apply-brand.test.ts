import { describe, expect, it } from 'vitest';
import { brandDocument } from '../../scripts/apply-brand';

const brand = (wanted: string, available = ['fa', 'en']) => ({ locale: { default: wanted, available } });

describe('brandDocument', () => {
  it.each<[string, string, ReturnType<typeof brand>, string]>([
    ['Persian by default', '<html lang="fa" dir="rtl">', brand('fa'), '<html lang="fa" dir="rtl">'],
    ['English by default', '<html lang="fa" dir="rtl">', brand('en'), '<html lang="en" dir="ltr">'],
    ['a document without the attributes', '<html>', brand('fa'), '<html lang="fa" dir="rtl">'],
    ['other attributes kept', "<HTML class='x' LANG=de data-dir=\"a\">", brand('en'), '<html lang="en" dir="ltr" class=\'x\' data-dir="a">'],
    ['a default that is not offered', '<html lang="fa">', brand('fa', ['en']), '<html lang="en" dir="ltr">'],
  ])('%s', (_, tag, brandValues, expected) => {
    const html = `<!doctype html>\n${tag}\n<head></head><body><p lang="fa">x</p></body></html>`;
    expect(brandDocument(html, brandValues)).toBe(`<!doctype html>\n${expected}\n<head></head><body><p lang="fa">x</p></body></html>`);
  });

  it('refuses a document without a root element', () => {
    expect(() => brandDocument('<body></body>', brand('fa'))).toThrow('no <html> element');
  });
});
