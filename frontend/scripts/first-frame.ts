// Writes the window's first frame into the page document at build time, with
// an inline script ahead of it that gives the document the stored language and
// theme. The window is then painted with its title bar as soon as the document
// is parsed, while the page's script is still loading; the first render
// replaces the frame with the same.
import { build as bundle } from 'esbuild';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer, type HtmlTagDescriptor, type Plugin, type ResolvedConfig, type ViteDevServer } from 'vite';

const pageRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const bootModule = './src/layout/first-frame-boot.ts';
const markupModule = '/src/layout/first-frame-markup.tsx';
const emptyRoot = '<div id="root"></div>';

/** The document with `markup` inside its empty root element. */
export function withFirstFrame(html: string, markup: string): string {
  const at = html.indexOf(emptyRoot);
  if (at < 0 || html.indexOf(emptyRoot, at + 1) >= 0) {
    throw new Error(`first-frame: the page document needs exactly one empty ${emptyRoot}`);
  }
  return html.slice(0, at) + `<div id="root">${markup}</div>` + html.slice(at + emptyRoot.length);
}

/** The boot module with what it needs, as one script that runs where it stands. */
export async function firstFrameBootScript(target: string): Promise<string> {
  const result = await bundle({
    stdin: {
      contents: `import { prepareFirstFrame } from '${bootModule}';\nprepareFirstFrame();\n`,
      resolveDir: pageRoot,
      loader: 'ts',
    },
    bundle: true,
    format: 'iife',
    minify: true,
    target,
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text.trim();
}

async function renderMarkup(server: ViteDevServer): Promise<string> {
  const module = await server.ssrLoadModule(markupModule);
  return (module.firstFrameMarkup as () => string)();
}

/** Renders the frame through a server of its own, for a build, which has none. */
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
    return await renderMarkup(server);
  } finally {
    await server.close();
  }
}

export function firstFrame(target: string): Plugin {
  let config: ResolvedConfig;
  return {
    name: 'first-frame',
    configResolved(resolved) {
      config = resolved;
    },
    transformIndexHtml: {
      order: 'pre',
      async handler(html, context) {
        const markup = context.server ? await renderMarkup(context.server) : await renderForBuild(config);
        const boot: HtmlTagDescriptor = {
          tag: 'script',
          children: await firstFrameBootScript(target),
          injectTo: 'head',
        };
        return { html: withFirstFrame(html, markup), tags: [boot] };
      },
    },
  };
}
