import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import brand from './brand.json';
import standIn from './stand-in/addresses.json';
import { applyBrand } from './scripts/apply-brand';
import { firstFrame } from './scripts/first-frame';

// The embedded web engine is Chromium 102; nothing newer may reach the output.
const engine = 'chrome102';

// `vite build --mode stand-in` makes a test build: the account service is the
// stand-in on loopback, and tests may reach the page's modules. Every other
// build, the release above all, has neither.
const standInBases = standIn.ports.map((port) => `https://${standIn.host}:${port}${standIn.prefix}`);

export default defineConfig(({ mode }) => ({
  plugins: [react(), applyBrand(brand), firstFrame(engine)],
  define: {
    __ACCOUNT_SERVICE_STAND_IN__: mode === 'stand-in' ? JSON.stringify(standInBases) : 'null',
  },
  esbuild: { target: engine },
  build: {
    target: engine,
    cssTarget: engine,
    outDir: 'dist',
    // The engine preloads modules itself; the entry need not carry a stand-in for that.
    modulePreload: { polyfill: false },
  },
  server: { port: 1420, strictPort: true },
  preview: { port: 4173, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.{ts,tsx}'],
    setupFiles: ['tests/setup.ts'],
    // A busy machine may take seconds to transform and load a screen's modules;
    // these limits only end a test that hangs (see tests/setup.ts for the waits).
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
}));
