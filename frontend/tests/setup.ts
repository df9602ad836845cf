import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { resetFakeBackEnd } from '../src/shell/browser';

afterEach(() => {
  cleanup();
  resetFakeBackEnd();
});
