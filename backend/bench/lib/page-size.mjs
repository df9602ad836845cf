// The JavaScript a built page runs at start: the inline scripts of
// index.html (which run before the first screen written into the document is
// painted), its entry script (named in the document, or handed to the engine
// by an inline script once that screen is painted), every module the document
// preloads, the modules the entry itself imports (it fetches them at once:
// the page and the stored language's texts; both languages' texts are
// counted, of which the page fetches one), and every module those import
// statically. Chunks loaded on demand later are not counted. Sizes raw, gzip
// (level 9) and brotli (quality 11), in KB of 1000 bytes; each file is
// compressed on its own, as it is sent.
import { readFileSync } from 'node:fs';
import { join, posix } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const inlineScripts = (html) =>
  [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]);

// `import … from "./x.js"` and `import "./x.js"`, not `import("./x.js")`.
const staticImports = (code) => [...code.matchAll(/\b(?:from|import)\s*["']([^"']+\.js)["']/g)].map((m) => m[1]);
const dynamicImports = (code) => [...code.matchAll(/\bimport\(\s*["']([^"']+\.js)["']\s*\)/g)].map((m) => m[1]);

export function startScripts(pageDir) {
  const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
  const named = [...html.matchAll(/<script[^>]+type="module"[^>]+src="([^"]+)"/g)].map((m) => m[1]);
  const handed = inlineScripts(html).flatMap((code) => [...code.matchAll(/["'](\/assets\/[^"']+\.js)["']/g)].map((m) => m[1]));
  const preloads = [...html.matchAll(/<link[^>]+rel="modulepreload"[^>]+href="([^"]+)"/g)].map((m) => m[1]);
  const found = new Set();
  const visit = (src, withDynamic) => {
    if (found.has(src)) return;
    found.add(src);
    const code = readFileSync(join(pageDir, src), 'utf8');
    const imports = withDynamic ? [...staticImports(code), ...dynamicImports(code)] : staticImports(code);
    for (const imported of imports) visit(imported.startsWith('/') ? imported : posix.join(posix.dirname(src), imported), false);
  };
  for (const src of [...named, ...handed]) visit(src, true);
  for (const src of preloads) visit(src, false);
  return [...found];
}

const brotli = (code) => brotliCompressSync(code, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });

export function startJavaScript(pageDir) {
  const files = startScripts(pageDir);
  const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
  const codes = [...inlineScripts(html).map((code) => Buffer.from(code)), ...files.map((src) => readFileSync(join(pageDir, src)))];
  const kb = (measure) => codes.reduce((sum, code) => sum + measure(code).length, 0) / 1000;
  return {
    files,
    rawKB: kb((code) => code),
    gzipKB: kb((code) => gzipSync(code, { level: 9 })),
    brotliKB: kb(brotli),
  };
}
