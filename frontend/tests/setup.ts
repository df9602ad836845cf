import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { resetFakeBackEnd } from '../src/shell/browser';

// Every find and waitFor waits on what it looks for; the limit only ends a
// test that hangs. The library's default second is less than a busy machine
// takes to load a screen's modules on first use.
configure({ asyncUtilTimeout: 30_000 });

afterEach(() => {
  cleanup();
  resetFakeBackEnd();
});
