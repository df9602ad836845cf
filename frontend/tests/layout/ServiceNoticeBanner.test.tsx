import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { ServiceNoticeBanner } from '../../src/layout/ServiceNoticeBanner';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { renderPage } from './render-page';

const updateText = 'This version of Pelvane is no longer supported. Update to keep connecting.';
const site = { site_url: 'https://help.example/' };
const windows = (entry: Record<string, unknown>) => ({ windows: entry });

beforeEach(() => localStorage.clear());

describe('ServiceNoticeBanner', () => {
  it.each<[string, Record<string, unknown>, string | null, string | null]>([
    ['all well', { maintenance: false, apps: windows({ min_supported_version: '1.0.0' }) }, null, null],
    ['maintenance with its message', { maintenance: true, maintenance_message: 'Back at 10' }, 'Back at 10', null],
    ['maintenance without a message', { maintenance: true }, 'The service is under maintenance right now.', null],
    ['maintenance given as text', { maintenance: 'true' }, null, null],
    ['the same minimum version', { apps: windows({ min_supported_version: '1.2.6' }) }, null, null],
    ['a shorter minimum version', { apps: windows({ min_supported_version: '1.2' }) }, null, null],
    [
      'a newer minimum version',
      { apps: windows({ min_supported_version: '1.2.7', download_url: 'https://dl.example/get' }), support: site },
      updateText,
      'https://dl.example/get',
    ],
    ['a minor part of two digits', { apps: windows({ min_supported_version: '1.10' }), support: site }, updateText, 'https://help.example/'],
    ['another platform only', { apps: { macos: { min_supported_version: '9' } } }, null, null],
    ['no download address but the website', { apps: windows({ min_supported_version: '2' }) }, updateText, 'https://www.pelvane.example/'],
    ['a download address of another scheme', { apps: windows({ min_supported_version: '2', download_url: 'file:///x' }) }, updateText, null],
    [
      'maintenance with an update required',
      { maintenance: true, maintenance_message: 'Back soon', apps: windows({ min_supported_version: '2', download_url: 'https://dl.example/' }) },
      'Back soon',
      'https://dl.example/',
    ],
  ])('%s', (_, init, text, download) => {
    const opened: unknown[] = [];
    setFakeFacilityHandler('opener', 'open_url', (args) => void opened.push(args.url));
    renderPage(<ServiceNoticeBanner />, { init });
    const notice = screen.queryByTestId('service-notice');
    expect(notice?.textContent?.replace('Get the update', '') ?? null).toBe(text);
    const button = screen.queryByRole('button', { name: 'Get the update' });
    if (download === null) {
      expect(button).toBeNull();
    } else {
      fireEvent.click(button!);
      expect(opened).toEqual([download]);
    }
  });

  it('shows nothing while "/init" is loading or has failed', () => {
    renderPage(<ServiceNoticeBanner />);
    renderPage(<ServiceNoticeBanner />, { init: { maintenance: true }, initFailed: true });
    expect(screen.queryByTestId('service-notice')).toBeNull();
  });
});
