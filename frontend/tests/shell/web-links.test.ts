import { describe, expect, it } from 'vitest';
import { resolveWebLink, secureImageSource } from '../../src/shell/web-links';

describe('links from the account service', () => {
  const base = 'https://site.example/help/';
  it.each<[string, unknown, string | undefined, string | null]>([
    ['an absolute https address', 'https://a.example/x?y=1', base, 'https://a.example/x?y=1'],
    ['an absolute http address', 'http://a.example/', base, 'http://a.example/'],
    ['a path against the base', '/news/4', base, 'https://site.example/news/4'],
    ['a relative path against the base', 'faq', base, 'https://site.example/help/faq'],
    ['a relative address without a base', 'faq', undefined, null],
    ['a relative address against a base of another scheme', 'faq', 'file:///etc/', null],
    ['script', 'javascript:alert(1)', base, null],
    ['a local file', 'file:///etc/passwd', base, null],
    ['mail', 'mailto:a@b.example', base, null],
    ['data', 'data:text/html,<b>x</b>', base, null],
    ['blank', '  ', base, null],
    ['not text', 42, base, null],
  ])('%s', (_, address, linkBase, expected) => {
    expect(resolveWebLink(address, linkBase)).toBe(expected);
  });

  it.each<[unknown, string | null]>([
    ['https://cdn.example/a.png', 'https://cdn.example/a.png'],
    ['http://cdn.example/a.png', null],
    ['/a.png', null],
    ['data:image/png;base64,AAAA', null],
    [null, null],
  ])('an image at %s loads from %s', (address, expected) => {
    expect(secureImageSource(address)).toBe(expected);
  });
});
