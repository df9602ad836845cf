// @vitest-environment node
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { fontFilesOf } from '../../src/i18n/font-files';

// A whole build of the page takes seconds, minutes on a busy machine; the
// limit only ends a build that hangs.
const buildLimit = 600_000;

const root = resolve(__dirname, '../..');
const outDir = mkdtempSync(join(tmpdir(), 'halvicor-page-'));
let html = '';
let css = '';

beforeAll(async () => {
  await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
  html = readFileSync(join(outDir, 'index.html'), 'utf8');
  const assets = readdirSync(join(outDir, 'assets'));
  css = assets.filter((name) => name.endsWith('.css')).map((name) => readFileSync(join(outDir, 'assets', name), 'utf8')).join('\n');
}, buildLimit);

afterAll(() => rmSync(outDir, { recursive: true, force: true }));

describe('the built page', () => {
  it('is right to left in Persian before any script runs', () => {
    expect(html).toMatch(/<html lang="fa" dir="rtl">/);
  });

  it('has a stylesheet the Chromium 102 engine understands', () => {
    expect(css.length).toBeGreaterThan(0);
    expect(css).not.toMatch(/oklch\(/i);
    expect(css).not.toMatch(/color-mix\(/i);
    expect(css).toMatch(/--primary: ?rgb\(/);
  });

  it('carries its fonts and logo and loads nothing from elsewhere', () => {
    expect(readdirSync(join(outDir, 'fonts')).sort()).toEqual([
      'Roboto-Variable.woff2',
      'Vazirmatn-Variable-Latin.woff2',
      'Vazirmatn-Variable.woff2',
    ]);
    const logo = readFileSync(join(outDir, 'brand-logo.png'));
    expect(logo.subarray(1, 4).toString()).toBe('PNG');
    // Shown at 48 CSS pixels at most: the engine keeps the whole decoded image,
    // so a larger file only costs memory (an 828-pixel one held 6 MiB).
    expect(Math.max(logo.readUInt32BE(16), logo.readUInt32BE(20))).toBeLessThanOrEqual(3 * 48);
    expect(html).not.toMatch(/(src|href)="(https?:)?\/\//);
    expect(css).not.toMatch(/url\((["']?)(https?:)?\/\//);
  });

  it("asks ahead for the very files each language's text is set in", () => {
    const unquote = (name: string) => name.trim().replace(/^["']|["']$/g, '');
    const facesOf = new Map<string, string[]>();
    for (const [, face] of css.matchAll(/@font-face\s*{([^}]*)}/g)) {
      const family = unquote(/font-family:([^;]+)/.exec(face)![1]);
      const file = unquote(/src:\s*url\(([^)]+)\)/.exec(face)![1]);
      facesOf.set(family, [...(facesOf.get(family) ?? []), file]);
    }
    const familyOf = (selector: string) =>
      unquote(new RegExp(`${selector.replace(/[()]/g, '\\$&')}\\s*{font-family:([^,;}]+)`).exec(css)![1]);
    const files = { en: facesOf.get(familyOf('html')), fa: facesOf.get(familyOf('html:lang(fa)')) };
    expect(files).toEqual(fontFilesOf);
  });
});
