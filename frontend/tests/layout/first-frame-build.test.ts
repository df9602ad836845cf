// @vitest-environment node
// The build's side of the first frame runs in Node (esbuild will not run under jsdom).
import { describe, expect, it } from 'vitest';
import { firstFrameBootScript, withFirstFrame } from '../../scripts/first-frame';

describe('writing the first frame into the page document', () => {
  it('goes inside the one empty root element, and a document without one fails the build', () => {
    const page = '<html><body><div id="root"></div><script src="/x.js"></script></body></html>';
    expect(withFirstFrame(page, '<p>frame</p>')).toBe(
      '<html><body><div id="root"><p>frame</p></div><script src="/x.js"></script></body></html>',
    );
    for (const broken of ['<body><main></main></body>', '<div id="root"></div><div id="root"></div>', '<div id="root">x</div>']) {
      expect(() => withFirstFrame(broken, '<p>frame</p>'), broken).toThrow(/exactly one empty/);
    }
  });

  it('the inline script stands alone and gives the document the stored language and theme', async () => {
    const script = await firstFrameBootScript('chrome102');
    expect(script).not.toMatch(/\bimport\b|\bexport\b/);

    // Just the parts of a window the script may touch.
    const stored = new Map([
      ['locale', 'en'],
      ['settings', '{"theme":"dark"}'],
    ]);
    const classes = new Set<string>();
    const root = {
      lang: 'fa',
      dir: 'rtl',
      style: { colorScheme: '' },
      classList: { toggle: (name: string, on: boolean) => void (on ? classes.add(name) : classes.delete(name)) },
    };
    const window = { localStorage: { getItem: (key: string) => stored.get(key) ?? null } };
    new Function('window', 'document', script)(window, { documentElement: root });
    expect([root.lang, root.dir, [...classes], root.style.colorScheme]).toEqual(['en', 'ltr', ['dark'], 'dark']);
  });
});
