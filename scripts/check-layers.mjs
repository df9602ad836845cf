#!/usr/bin/env node
// Shows that the back end's includes and the page's imports point only
// downward through the layers named below: no file reaches a higher layer, the
// engines never include one another, and the page's features import one
// another without a cycle. The generated command table is checked too, as the
// generator writes it. Prints every offending line and exits 1, else prints
// one line per graph and exits 0.
//   node scripts/check-layers.mjs
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');

// Lowest first. A folder may use its own layer and those below it; folders
// marked `apart` share a layer but never use one another.
const backEnd = {
  layers: [
    { name: 'vocabulary', folders: ['base'] },
    { name: 'platform', folders: ['platform'] },
    { name: 'log file', folders: ['log'] },
    { name: 'ground', folders: ['app'] },
    { name: 'tunnel configuration', folders: ['tunnel_config'] },
    { name: 'facilities', folders: ['facilities'] },
    { name: 'engines', folders: ['tunnel', 'proxy', 'probe', 'procs', 'update'], apart: true },
    { name: 'program', folders: ['program'] },
    { name: 'shell', folders: ['shell'] },
  ],
};

// Folders not named here are features: above the services, below the registry
// that shows them, and free to use one another as long as no two reach each
// other.
const page = {
  layers: [
    { name: 'base', folders: ['util', 'theme', 'storage', 'brand', 'app-version'] },
    { name: 'component kit', folders: ['components'] },
    {
      name: 'services',
      folders: ['generated', 'shell', 'api', 'i18n', 'telemetry', 'settings', 'links', 'connection', 'probing',
        'routes', 'navigation'],
    },
    { name: 'features', folders: [], features: true },
    { name: 'registry', folders: ['registry'] },
    { name: 'frame', folders: ['layout'] },
    { name: 'top', folders: ['App', 'main', 'start-page', 'PageRoot', 'first-screen-markup', 'index', 'testing'] },
  ],
};

function filesUnder(folder, pattern) {
  const found = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) found.push(...filesUnder(path, pattern));
    else if (pattern.test(name)) found.push(path);
  }
  return found;
}

function layerOf(layers, folder) {
  const index = layers.findIndex((layer) => layer.folders.includes(folder));
  if (index >= 0) return index;
  return layers.findIndex((layer) => layer.features);
}

// One edge per file and what it uses; `from` and `to` are top folders.
function checkEdges(graph, layers, edges) {
  const problems = [];
  for (const { file, line, from, to } of edges) {
    if (from === to) continue;
    const [a, b] = [layerOf(layers, from), layerOf(layers, to)];
    if (a < 0 || b < 0) {
      problems.push(`${graph}: ${file}: ${line}: ${a < 0 ? from : to} is in no layer`);
    } else if (b > a) {
      problems.push(`${graph}: ${file}: ${line}: ${layers[a].name} (${from}) uses ${layers[b].name} (${to})`);
    } else if (a === b && layers[a].apart) {
      problems.push(`${graph}: ${file}: ${line}: ${from} and ${to} are ${layers[a].name}, which never use one another`);
    }
  }
  return problems;
}

function featureCycles(graph, layers, edges) {
  const featureLayer = layers.findIndex((layer) => layer.features);
  const next = new Map();
  for (const { from, to } of edges) {
    if (from === to || layerOf(layers, from) !== featureLayer || layerOf(layers, to) !== featureLayer) continue;
    if (!next.has(from)) next.set(from, new Set());
    next.get(from).add(to);
  }
  const cycles = new Set();
  const walk = (start, at, path) => {
    for (const to of next.get(at) ?? []) {
      if (to === start) cycles.add([...path].sort().join(' ⇄ '));
      else if (!path.includes(to) && to > start) walk(start, to, [...path, to]);
    }
  };
  for (const start of next.keys()) walk(start, start, [start]);
  return [...cycles].map((cycle) => `${graph}: the features ${cycle} use one another`);
}

function backEndEdges() {
  const source = join(root, 'backend/src');
  // The generated table is part of the graph: written afresh where it cannot disturb a build.
  const generated = mkdtempSync(join(tmpdir(), 'halvicor-layers-'));
  const run = spawnSync(
    process.execPath,
    [join(root, 'config/codegen/gen-commands-cpp.mjs'), join(root, 'config/commands.json'), generated],
    { encoding: 'utf8' },
  );
  if (run.status !== 0) throw new Error(`the command table could not be generated: ${run.stderr}`);
  const edges = [];
  try {
    for (const [base, files] of [
      [source, filesUnder(source, /\.(cpp|hpp|inc)$/)],
      [generated, filesUnder(generated, /\.(cpp|hpp)$/)],
    ]) {
      for (const path of files) {
        const file = relative(base, path).split(sep).join('/');
        const from = file.split('/')[0];
        for (const line of readFileSync(path, 'utf8').split('\n')) {
          const include = line.match(/^\s*#\s*include\s+"([^"]+)"/);
          if (!include) continue;
          const to = include[1].includes('/') ? include[1].split('/')[0] : from;
          edges.push({ file: base === generated ? `(generated) ${file}` : file, line: line.trim(), from, to });
        }
      }
    }
  } finally {
    rmSync(generated, { recursive: true, force: true });
  }
  return edges;
}

function pageEdges() {
  const source = join(root, 'frontend/src');
  const edges = [];
  for (const path of filesUnder(source, /\.(ts|tsx)$/)) {
    const file = relative(source, path).split(sep).join('/');
    const topOf = (relativePath) => relativePath.split('/')[0].replace(/\..*$/, '');
    const from = topOf(file);
    for (const line of readFileSync(path, 'utf8').split('\n')) {
      for (const use of line.matchAll(/(?:from|import\(|^import)\s*'(\.{1,2}\/[^']*)'/g)) {
        const target = relative(source, resolve(dirname(path), use[1])).split(sep).join('/');
        if (target.startsWith('..')) continue; // outside the page's sources (brand.json)
        edges.push({ file, line: line.trim(), from, to: topOf(target) });
      }
    }
  }
  return edges;
}

const problems = [];
const back = backEndEdges();
problems.push(...checkEdges('back end', backEnd.layers, back));
const front = pageEdges();
problems.push(...checkEdges('page', page.layers, front), ...featureCycles('page', page.layers, front));

if (problems.length > 0) {
  for (const problem of problems) console.error(problem);
  console.error(`check-layers: ${problems.length} use(s) against the layers`);
  process.exit(1);
}
console.log(`check-layers: back end, ${back.length} includes: every one points down, no engine includes another`);
console.log(`check-layers: page, ${front.length} imports: every one points down, no cycle between features`);
