import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { deferred, renderSettings } from './render-settings';

beforeAll(() => {
  // What the drop-down asks of the browser and jsdom lacks.
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  Element.prototype.scrollIntoView ??= () => {};
});

/** Opens a drop-down and picks the option with `label`. */
async function choose(testId: string, label: string) {
  fireEvent.keyDown(screen.getByTestId(testId), { key: 'Enter' });
  fireEvent.click(await screen.findByRole('option', { name: label }));
}

describe('the settings screen', () => {
  it('shows its cards in order, under its title', () => {
    renderSettings();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Settings');
    expect(screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent)).toEqual([
      'Appearance',
      'WireGuard',
      'V2Ray',
      'System',
      'Diagnostics',
      'About',
    ]);
  });

  it.each([
    ['theme-select', 'Dark', { theme: 'dark' }],
    ['tunnel-mode-select', 'Virtual adapter', { tunnelMode: 'adapter' }],
    ['mtu-select', '1280', { mtu: 1280 }],
    ['xray-mode-select', 'System proxy', { xrayMode: 'proxy' }],
  ])('stores the choice of %s the moment it is made', async (testId, option, stored) => {
    const page = renderSettings();
    await choose(testId, option);
    expect(page.stored()).toMatchObject(stored);
  });

  it.each([
    ['kill-switch', { killSwitch: true }],
    ['minimize-to-tray', { minimizeToTray: false }],
  ])('stores the switch %s the moment it is turned', (testId, stored) => {
    const page = renderSettings();
    fireEvent.click(screen.getByTestId(testId));
    expect(page.stored()).toMatchObject(stored);
  });

  it.each([
    ['tunnel-mode-select', { tunnelMode: 'kernel' }, 'Fastest. No network adapter appears in Windows.'],
    ['tunnel-mode-select', { tunnelMode: 'adapter' }, 'Creates a real virtual adapter.'],
    ['xray-mode-select', { xrayMode: 'tun' }, 'Routes every app through the tunnel'],
    ['xray-mode-select', { xrayMode: 'proxy' }, "Sets Windows' proxy instead."],
  ] as const)('%s shows the hint of %o', (testId, settings, hint) => {
    renderSettings({ settings });
    expect(screen.getByTestId(testId).parentElement!.textContent).toContain(hint);
  });

  it('offers the brand\'s languages under their own names and switches the page\'s language', async () => {
    renderSettings();
    await choose('language-select', 'فارسی');
    expect(localStorage.getItem('locale')).toBe('fa');
    expect(document.documentElement.dir).toBe('rtl');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('تنظیمات');
  });

  it('clears the network lock, hiding the note of an earlier clear until the new one answers', async () => {
    const second = deferred<null>();
    let calls = 0;
    renderSettings({ backEnd: { reset_network_lock: () => (++calls === 1 ? null : second.promise) } });
    const button = screen.getByTestId('reset-network-lock');
    fireEvent.click(button);
    expect((await screen.findByTestId('reset-network-lock-done')).textContent).toBe('Kill-switch state cleared.');
    fireEvent.click(button);
    expect(screen.queryByTestId('reset-network-lock-done')).toBeNull();
    await act(async () => second.resolve(null));
    expect(screen.getByTestId('reset-network-lock-done')).toBeTruthy();
  });

  it('says nothing when clearing the network lock fails', async () => {
    const page = renderSettings({ backEnd: { reset_network_lock: () => Promise.reject('no tunnel driver') } });
    fireEvent.click(screen.getByTestId('reset-network-lock'));
    await waitFor(() => expect(page.callsOf('reset_network_lock')).toHaveLength(1));
    await act(async () => {});
    expect(screen.queryByTestId('reset-network-lock-done')).toBeNull();
  });

  it('shows the log path left to right and opens or reveals the log', async () => {
    const page = renderSettings({
      backEnd: { log_file_path: () => 'C:\\Users\\a\\AppData\\Local\\Temp\\pelvane-vpn-core.log', open_log: () => null, reveal_log: () => null },
    });
    const path = await screen.findByTestId('log-path');
    expect(path.textContent).toBe('C:\\Users\\a\\AppData\\Local\\Temp\\pelvane-vpn-core.log');
    expect(path.getAttribute('dir')).toBe('ltr');
    fireEvent.click(screen.getByTestId('open-log'));
    fireEvent.click(screen.getByTestId('reveal-log'));
    await waitFor(() => expect([page.callsOf('open_log').length, page.callsOf('reveal_log').length]).toEqual([1, 1]));
  });

  it.each([
    ['open-log', 'en', 'The log could not be opened.'],
    ['reveal-log', 'en', 'The log could not be opened.'],
    ['open-log', 'fa', 'گزارش باز نشد.'],
  ] as const)('says so when %s finds no opener (%s), and forgets it once an opening works', async (button, locale, text) => {
    let opens = true;
    const opener = () => (opens ? Promise.reject('no program is set to open the file') : null);
    renderSettings({ locale, backEnd: { log_file_path: () => '/tmp/core.log', open_log: opener, reveal_log: opener } });
    fireEvent.click(screen.getByTestId(button));
    expect((await screen.findByTestId('log-open-failed')).textContent).toBe(text);
    opens = false;
    fireEvent.click(screen.getByTestId(button === 'open-log' ? 'reveal-log' : 'open-log'));
    await waitFor(() => expect(screen.queryByTestId('log-open-failed')).toBeNull());
  });

  it('shows no log path when it cannot be had', async () => {
    const page = renderSettings({ backEnd: { log_file_path: () => Promise.reject('no temporary folder') } });
    await waitFor(() => expect(page.callsOf('log_file_path')).toHaveLength(1));
    await act(async () => {});
    expect(screen.queryByTestId('log-path')).toBeNull();
  });

  it('shows the version and opens the brand links', async () => {
    const opened: unknown[] = [];
    renderSettings({ backEnd: { 'opener|open_url': (args) => (opened.push(args.url), null) } });
    const about = screen.getByTestId('settings-about');
    expect(within(about).getByTestId('app-version').textContent).toBe('Version \u20661.2.6\u2069');
    fireEvent.click(within(about).getByRole('button', { name: 'Website' }));
    fireEvent.click(within(about).getByRole('button', { name: 'Support' }));
    await waitFor(() => expect(opened).toEqual(['https://www.pelvane.example', 'https://www.pelvane.example/support']));
  });
});
