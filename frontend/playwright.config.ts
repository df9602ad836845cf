import { defineConfig } from '@playwright/test';

// The built page (npm run build) on Debian's Chromium; no browser is downloaded.
// HALVICOR_PAGE_DIST, HALVICOR_PW_PORT and HALVICOR_PW_OUTPUT let several
// builds of the page be tested side by side on one machine.
const port = Number(process.env.HALVICOR_PW_PORT ?? 4173);
const dist = process.env.HALVICOR_PAGE_DIST ?? 'dist';

export default defineConfig({
  testDir: 'e2e',
  // A test signs in and renders whole screens in two languages; on a busy
  // machine that takes longer than Playwright's default allows.
  timeout: 60_000,
  // Each expectation waits on what it looks for; its limit only ends a hang.
  expect: { timeout: 30_000 },
  retries: 0,
  outputDir: process.env.HALVICOR_PW_OUTPUT ?? 'test-results',
  reporter: 'list',
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    browserName: 'chromium',
    launchOptions: { executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium' },
  },
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${port} --strictPort --outDir ${dist}`,
    url: `http://127.0.0.1:${port}`,
    reuseExistingServer: false,
    timeout: 30_000,
  },
});
