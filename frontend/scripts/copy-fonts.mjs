// Copies the bundled fonts from their npm packages to public/fonts, under the
// names the stylesheet and the embedded file list use.
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const packages = resolve(root, 'node_modules/@fontsource-variable');
const target = resolve(root, 'public/fonts');

const fonts = {
  'Roboto-Variable.woff2': 'roboto/files/roboto-latin-wdth-normal.woff2',
  'Vazirmatn-Variable.woff2': 'vazirmatn/files/vazirmatn-arabic-wght-normal.woff2',
  'Vazirmatn-Variable-Latin.woff2': 'vazirmatn/files/vazirmatn-latin-wght-normal.woff2',
};

mkdirSync(target, { recursive: true });
for (const [name, source] of Object.entries(fonts)) copyFileSync(resolve(packages, source), resolve(target, name));
