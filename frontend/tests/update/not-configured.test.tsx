import { screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderSettings } from '../settings-screen/render-settings';

// A build whose brand names no update manifest.
vi.mock('../../src/brand/brand', async (importOriginal) => {
  const { BrandConfig } = await importOriginal<typeof import('../../src/brand/brand')>();
  return { BrandConfig: { ...BrandConfig, updater: { endpoints: [] } } };
});

describe('self-update without manifest addresses', () => {
  it('checks nothing at start, disables the check and says updates are not configured', async () => {
    const { updater } = renderSettings();
    const status = await screen.findByTestId('update-status');
    expect(status.textContent).toBe('Automatic updates are not configured for this build');
    expect((screen.getByTestId('update-check') as HTMLButtonElement).disabled).toBe(true);
    expect(updater.checks).toBe(0);
  });
});
