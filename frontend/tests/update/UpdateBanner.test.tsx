import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { UpdateBanner } from '../../src/update';
import { offered, startFakeUpdater, UpdateWrapper, type FakeUpdater } from './update-fixture';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

let updater: FakeUpdater;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  updater = startFakeUpdater();
});

const banner = () => screen.queryByTestId('update-banner');

async function renderBanner(locale: 'en' | 'fa' = 'en') {
  localStorage.setItem('locale', locale);
  updater.answer = () => offered;
  render(<UpdateBanner />, { wrapper: UpdateWrapper });
  await waitFor(() => expect(banner()?.dataset.phase).toBe('available'));
}

async function startDownload() {
  fireEvent.click(screen.getByRole('button', { name: 'Update and restart' }));
  await waitFor(() => expect(updater.download).not.toBeNull());
}

describe('UpdateBanner', () => {
  it('is hidden while idle and while checking', async () => {
    let answer!: (value: null) => void;
    updater.answer = () => new Promise((resolve) => (answer = resolve));
    render(<UpdateBanner />, { wrapper: UpdateWrapper });
    await waitFor(() => expect(updater.checks).toBe(1));
    expect(banner()).toBeNull();
    await act(async () => answer(null));
    expect(banner()).toBeNull();
  });

  it.each([
    ['en', 'Version \u20661.3.0\u2069 is ready to install'],
    ['fa', 'نسخهٔ \u20661.3.0\u2069 آمادهٔ نصب است'],
  ] as const)('offers the update with its version in %s', async (locale, text) => {
    await renderBanner(locale);
    expect(banner()!.textContent).toContain(text);
  });

  it('"Later" hides the offer', async () => {
    await renderBanner();
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(banner()).toBeNull();
  });

  it.each<[string, object[], string]>([
    ['nothing yet', [], '0 B'],
    ['the bytes when no size was announced', [{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 1536 } }], '1.5 KB'],
    [
      'the share when the size is known',
      [{ event: 'Started', data: { contentLength: 3000 } }, { event: 'Progress', data: { chunkLength: 1000 } }],
      '33%',
    ],
    [
      'the whole share, never rounded up',
      [{ event: 'Started', data: { contentLength: 1000 } }, { event: 'Progress', data: { chunkLength: 999 } }],
      '99%',
    ],
  ])('while downloading shows %s', async (_, events, shown) => {
    await renderBanner();
    await startDownload();
    act(() => events.forEach((event) => updater.emit(event)));
    expect(banner()!.dataset.phase).toBe('downloading');
    expect(banner()!.textContent).toContain('Downloading the update…');
    expect(screen.getByTestId('update-progress').textContent).toBe(shown);
    expect(screen.getByTestId('update-progress').getAttribute('dir')).toBe('ltr');
  });

  it('shows a failed install with its text, and closes', async () => {
    await renderBanner();
    await startDownload();
    await act(async () => updater.download!.fail('minisign: key id mismatch'));
    expect(banner()!.dataset.phase).toBe('error');
    expect(banner()!.textContent).toContain('The update could not be installed');
    expect(screen.getByTestId('update-error').textContent).toBe('minisign: key id mismatch');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(banner()).toBeNull();
    expect(updater.restarts).toBe(0);
  });
});
