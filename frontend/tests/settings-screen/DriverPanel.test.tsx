import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { deferred, renderSettings, sdkReady } from './render-settings';

const panel = () => screen.getByTestId('driver-panel');
const installButton = () => within(panel()).queryByTestId('driver-install') as HTMLButtonElement | null;

describe('the driver panel', () => {
  it.each([
    ['ready', { installed: true, outdated: false }, 'Installed and ready', null],
    ['outdated', { installed: true, outdated: true }, 'Update required', 'Update driver'],
    ['missing', { installed: false, outdated: false, version: '', path: '' }, 'Not installed', 'Install driver'],
    ['missing', { installed: false, outdated: true, version: '', path: '' }, 'Not installed', 'Install driver'],
  ])('shows the state %s with its label and install button', async (state, fields, label, install) => {
    renderSettings({ backEnd: { sdk_status: () => ({ ...sdkReady, ...fields }) } });
    const status = await within(panel()).findByTestId('driver-status');
    expect(status.dataset.state).toBe(state);
    expect(status.textContent).toContain(label);
    expect(installButton()?.textContent ?? null).toBe(install);
  });

  it('shows a spinner until the first status, then the version and the path', async () => {
    const answer = deferred<object>();
    renderSettings({ backEnd: { sdk_status: () => answer.promise } });
    expect(within(panel()).getByRole('status', { name: 'Loading' })).toBeTruthy();
    answer.resolve(sdkReady);
    expect((await within(panel()).findByTestId('driver-version')).textContent).toBe('Version \u20661.0.3\u2069');
    const path = within(panel()).getByTestId('driver-path');
    expect(path.textContent).toBe(sdkReady.path);
    expect(path.getAttribute('title')).toBe(sdkReady.path);
    expect(path.getAttribute('dir')).toBe('ltr');
  });

  it("shows the status's error only for a driver that is not installed", async () => {
    const error = 'LoadLibraryExW failed: 126';
    renderSettings({ backEnd: { sdk_status: () => ({ ...sdkReady, installed: false, error }) } });
    expect((await within(panel()).findByTestId('driver-error')).textContent).toBe(error);
  });

  it('keeps an installed driver free of the load error', async () => {
    renderSettings({ backEnd: { sdk_status: () => ({ ...sdkReady, outdated: true, error: 'old export table' }) } });
    await within(panel()).findByTestId('driver-status');
    expect(within(panel()).queryByTestId('driver-error')).toBeNull();
  });

  it('a failed installation shows its text as it is, and no restart hint', async () => {
    const page = renderSettings({
      backEnd: {
        sdk_status: () => ({ ...sdkReady, installed: false }),
        install_sdk: () => Promise.reject('the installer signature is not trusted: 0x800B0100'),
      },
    });
    await within(panel()).findByTestId('driver-status');
    fireEvent.click(installButton()!);
    const error = await within(panel()).findByTestId('driver-install-error');
    expect(error.textContent).toBe('the installer signature is not trusted: 0x800B0100');
    expect(within(panel()).queryByTestId('driver-restart')).toBeNull();
    expect(page.callsOf('sdk_status')).toHaveLength(1);
  });

  it('while installing: "Installing…", disabled; after success: the new state and the restart hint, which relaunches', async () => {
    let installed = false;
    const install = deferred<null>();
    const page = renderSettings({
      backEnd: {
        sdk_status: () => ({ ...sdkReady, installed }),
        install_sdk: () => install.promise.then(() => ((installed = true), null)),
        relaunch: () => null,
      },
    });
    await within(panel()).findByTestId('driver-status');
    fireEvent.click(installButton()!);
    await waitFor(() => expect(installButton()!.textContent).toBe('Installing…'));
    expect(installButton()!.disabled).toBe(true);

    install.resolve(null);
    await waitFor(() => expect(within(panel()).getByTestId('driver-status').dataset.state).toBe('ready'));
    const hint = within(panel()).getByTestId('driver-restart');
    expect(hint.textContent).toContain('Installing the driver changes the network stack. Restart to be safe.');
    fireEvent.click(within(hint).getByRole('button', { name: 'Restart the app' }));
    await waitFor(() => expect(page.callsOf('relaunch')).toHaveLength(1));
  });

  it('a second try clears the first failure', async () => {
    let attempts = 0;
    renderSettings({
      backEnd: {
        sdk_status: () => ({ ...sdkReady, installed: false }),
        install_sdk: () => (++attempts === 1 ? Promise.reject('download failed: timeout') : new Promise(() => {})),
      },
    });
    await within(panel()).findByTestId('driver-status');
    fireEvent.click(installButton()!);
    await within(panel()).findByTestId('driver-install-error');
    fireEvent.click(installButton()!);
    await waitFor(() => expect(within(panel()).queryByTestId('driver-install-error')).toBeNull());
  });

  it('cannot install without an installer', async () => {
    renderSettings({ backEnd: { sdk_status: () => ({ ...sdkReady, installed: false, installerAvailable: false }) } });
    await within(panel()).findByTestId('driver-status');
    expect(installButton()!.disabled).toBe(true);
  });

  it('asks for the status again on refresh', async () => {
    const page = renderSettings();
    await within(panel()).findByTestId('driver-status');
    fireEvent.click(within(panel()).getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(page.callsOf('sdk_status')).toHaveLength(2));
  });
});
