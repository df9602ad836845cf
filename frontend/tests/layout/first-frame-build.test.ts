// @vitest-environment node
// The build's side of the first frame runs in Node (esbuild will not run under jsdom).
import { describe, expect, it } from 'vitest';
import { entrySource, firstFrameBootScript, withEntryLoader, withFirstScreen } from '../../scripts/first-frame';

describe('writing the first frame into the page document', () => {
  it('puts the screens ahead of the one empty root element and the placing script after it; a document without one fails the build', () => {
    const page = '<html><body><div id="root"></div><script src="/x.js"></script></body></html>';
    expect(withFirstScreen(page, '<template>s</template>', 'place()')).toBe(
      '<html><body><template>s</template><div id="root"></div><script>place()</script><script src="/x.js"></script></body></html>',
    );
    for (const broken of ['<body><main></main></body>', '<div id="root"></div><div id="root"></div>', '<div id="root">x</div>']) {
      expect(() => withFirstScreen(broken, '<template>s</template>', 'place()'), broken).toThrow(/exactly one empty/);
    }
  });

  it('takes the built entry script out of the head and loads it from the end of the body', () => {
    const built = [
      '<html><head><script>boot()</script>',
      '<script type="module" crossorigin src="/assets/index-1.js"></script>',
      '<link rel="stylesheet" crossorigin href="/assets/index-1.css"></head>',
      '<body><div id="root"></div></body></html>',
    ].join('\n');
    expect(entrySource(built)).toBe('/assets/index-1.js');
    expect(withEntryLoader(built, 'load()')).toBe(
      [
        '<html><head><script>boot()</script>',
        '<link rel="stylesheet" crossorigin href="/assets/index-1.css"></head>',
        '<body><div id="root"></div><script>load()</script>',
        '  </body></html>',
      ].join('\n'),
    );

    const twice = built.replace('</head>', '<script type="module" crossorigin src="/assets/other.js"></script></head>');
    for (const broken of [twice, '<html><body></body></html>']) {
      expect(() => entrySource(broken)).toThrow(/entry scripts, not one/);
    }
  });

  it("the inline script stands alone, gives the document the stored language and theme and asks for that language's fonts", async () => {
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
    const asked: Record<string, string>[] = [];
    const head = { append: (link: Record<string, string>) => asked.push(link) };
    new Function('window', 'document', script)(window, { documentElement: root, head, createElement: () => ({}) });
    expect([root.lang, root.dir, [...classes], root.style.colorScheme]).toEqual(['en', 'ltr', ['dark'], 'dark']);
    expect(asked.map(({ rel, as, href }) => `${rel} ${as} ${href}`)).toEqual([
      'preload font /fonts/Roboto-Variable.woff2',
      'preload image /brand-logo.png',
    ]);
  });
});
