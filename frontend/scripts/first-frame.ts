// Writes the page's first screen into the page document at build time: the
// window's frame with the spinner it shows until the stored session has been
// read, and with the sign-in form for when the program found none stored as
// it served the document, in every language, as templates. Inline scripts
// give the document the stored language and theme (in the head), put the
// screen in the stored language into the root element (right after it), and
// load the page's entry module once that screen has been painted. The window
// is then painted with its first screen as soon as the document is parsed,
// and the page's script hydrates what is there.
import { build as bundle } from 'esbuild';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { unreadStoredSessionMeta } from '../src/auth/stored-session-mark';
import { createServer, type HtmlTagDescriptor, type Plugin, type ResolvedConfig, type ViteDevServer } from 'vite';

const pageRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const markupModule = '/src/first-screen-markup.tsx';
const emptyRoot = '<div id="root"></div>';

/** The document with the first screen's templates ahead of its one empty root element and `place` right after it. */
export function withFirstScreen(html: string, templates: string, place: string): string {
  const at = html.indexOf(emptyRoot);
  if (at < 0 || html.indexOf(emptyRoot, at + 1) >= 0) {
    throw new Error(`first-frame: the page document needs exactly one empty ${emptyRoot}`);
  }
  return html.slice(0, at) + templates + emptyRoot + `<script>${place}</script>` + html.slice(at + emptyRoot.length);
}

const entryTag = /<script type="module" crossorigin src="([^"]+)"><\/script>\s*/g;

/** The address of the built document's entry module; a build has exactly one. */
export function entrySource(html: string): string {
  const entries = [...html.matchAll(entryTag)];
  if (entries.length !== 1) throw new Error(`first-frame: the built document has ${entries.length} entry scripts, not one`);
  return entries[0][1];
}

/** The built document without its entry script tag, and with `loader` at the end of its body instead. */
export function withEntryLoader(html: string, loader: string): string {
  const withoutEntry = html.replace(entryTag, '');
  const end = withoutEntry.lastIndexOf('</body>');
  if (end < 0) throw new Error('first-frame: the built document has no body');
  return `${withoutEntry.slice(0, end)}<script>${loader}</script>\n  ${withoutEntry.slice(end)}`;
}

/** `call` with the modules it names, as one script that runs where it stands. */
export async function inlineScript(imports: string, call: string, target: string): Promise<string> {
  const result = await bundle({
    stdin: { contents: `${imports}\n${call}\n`, resolveDir: pageRoot, loader: 'ts' },
    bundle: true,
    format: 'iife',
    minify: true,
    target,
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text.trim();
}

/** Gives the document the stored language and theme; runs in the head. */
export const firstFrameBootScript = (target: string) =>
  inlineScript(`import { prepareFirstFrame } from './src/layout/first-frame-boot.ts';`, 'prepareFirstFrame();', target);

/** Puts the first screen in the stored language into the root element; runs right after it. */
export const placeScreenScript = (target: string) =>
  inlineScript(
    `import { placeFirstScreen } from './src/layout/first-screen-place.ts';`,
    `placeFirstScreen(document.getElementById('root'));`,
    target,
  );

/** Loads the entry module at `src` once the first screen has been painted. */
export const entryLoaderScript = (src: string, target: string) =>
  inlineScript(
    `import { loadEntryAfterFirstPaint } from './src/layout/load-entry.ts';`,
    `loadEntryAfterFirstPaint(${JSON.stringify(src)});`,
    target,
  );

async function renderTemplates(server: ViteDevServer): Promise<string> {
  const module = await server.ssrLoadModule(markupModule);
  return (module.firstScreenTemplates as () => Promise<string>)();
}

/** Renders the screen through a server of its own, for a build, which has none. */
async function renderForBuild(config: ResolvedConfig): Promise<string> {
  const server = await createServer({
    root: config.root,
    configFile: false,
    mode: config.mode,
    define: config.define,
    logLevel: 'error',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, ws: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    return await renderTemplates(server);
  } finally {
    await server.close();
  }
}

export function firstFrame(target: string): Plugin[] {
  let config: ResolvedConfig;
  const screen: Plugin = {
    name: 'first-frame',
    configResolved(resolved) {
      config = resolved;
    },
    transformIndexHtml: {
      order: 'pre',
      async handler(html, context) {
        const templates = context.server ? await renderTemplates(context.server) : await renderForBuild(config);
        // What the program found in the session store, for the program to
        // write in as it serves the document; the body's scripts read it.
        const storedSession: HtmlTagDescriptor = { tag: 'meta', attrs: { ...unreadStoredSessionMeta }, injectTo: 'head' };
        const boot: HtmlTagDescriptor = {
          tag: 'script',
          children: await firstFrameBootScript(target),
          injectTo: 'head',
        };
        return { html: withFirstScreen(html, templates, await placeScreenScript(target)), tags: [storedSession, boot] };
      },
    },
  };
  const entryAfterPaint: Plugin = {
    name: 'first-frame-entry',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        return withEntryLoader(html, await entryLoaderScript(entrySource(html), target));
      },
    },
  };
  return [screen, entryAfterPaint];
}
