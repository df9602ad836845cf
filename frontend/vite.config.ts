import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import brand from './brand.json';
import { applyBrand } from './scripts/apply-brand';

// The embedded web engine is Chromium 102; nothing newer may reach the output.
const engine = 'chrome102';

export default defineConfig({
  plugins: [react(), applyBrand(brand)],
  esbuild: { target: engine },
  build: {
    target: engine,
    cssTarget: engine,
    outDir: 'dist',
  },
  server: { port: 1420, strictPort: true },
  preview: { port: 4173, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.{ts,tsx}'],
    setupFiles: ['tests/setup.ts'],
  },
});
