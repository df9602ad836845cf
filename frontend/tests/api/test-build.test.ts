// @vitest-environment node
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, expect, it } from 'vitest';
import { build } from 'vite';
import standIn from '../../stand-in/addresses.json';

// A whole build of the page takes seconds, minutes on a busy machine; the
// limit only ends a build that hangs.
const buildLimit = 600_000;

const root = resolve(__dirname, '../..');
const outDirs: string[] = [];

async function scripts(mode: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), `halvicor-${mode}-`));
  outDirs.push(outDir);
  await build({ root, mode, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
  const assets = join(outDir, 'assets');
  return readdirSync(assets)
    .filter((name) => name.endsWith('.js'))
    .map((name) => readFileSync(join(assets, name), 'utf8'))
    .join('\n');
}

afterAll(() => outDirs.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

const standInAddress = `https://${standIn.host}:${standIn.ports[0]}${standIn.prefix}`;

it('a release page talks to the brand addresses and holds no test hook', async () => {
  const code = await scripts('production');
  expect(code).toContain('https://m1.pelvane.example/api/v2/app');
  expect(code).not.toContain(standInAddress);
  expect(code).not.toContain('__halvicorTest');
}, buildLimit);

it('a test build talks to the stand-in and lets tests reach the client', async () => {
  const code = await scripts('stand-in');
  expect(code).toContain(standInAddress);
  expect(code).toContain('__halvicorTest');
}, buildLimit);
