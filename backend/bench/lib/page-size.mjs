// The JavaScript a built page runs before it shows its first screen: the
// inline scripts of index.html (which run before the frame written into the
// document is painted), its entry script and every module the entry preloads
// (its static imports). Chunks loaded on demand are not counted. Sizes raw,
// gzip (level 9) and brotli (quality 11), in KB of 1000 bytes; each file is
// compressed on its own, as it is sent.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

export function firstPaintScripts(pageDir) {
  const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
  const entries = [...html.matchAll(/<script[^>]+type="module"[^>]+src="([^"]+)"/g)].map((m) => m[1]);
  const preloads = [...html.matchAll(/<link[^>]+rel="modulepreload"[^>]+href="([^"]+)"/g)].map((m) => m[1]);
  return [...new Set([...entries, ...preloads])];
}

const brotli = (code) => brotliCompressSync(code, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });

const inlineScripts = (html) =>
  [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => Buffer.from(m[1]));

export function firstPaintJavaScript(pageDir) {
  const files = firstPaintScripts(pageDir);
  const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
  const codes = [...inlineScripts(html), ...files.map((src) => readFileSync(join(pageDir, src)))];
  const kb = (measure) => codes.reduce((sum, code) => sum + measure(code).length, 0) / 1000;
  return {
    files,
    rawKB: kb((code) => code),
    gzipKB: kb((code) => gzipSync(code, { level: 9 })),
    brotliKB: kb(brotli),
  };
}
