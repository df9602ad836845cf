import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../src/api';
import { deferred } from './harness';
import { getInit } from '../../src/api/endpoints';
import { SdkProvider, useSdk } from '../../src/connection';
import { installerAddress } from '../../src/connection/installer-address';
import { setFakeHandler } from '../../src/shell/browser';

vi.mock('../../src/api/endpoints', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../src/api/endpoints')>()),
  getInit: vi.fn(),
}));

const status = (fields = {}) => ({
  installed: true, version: '1.4.7', path: 'C:\\wgbooster.dll', error: '', outdated: false, mock: false,
  installerAvailable: true, arch: 'x64', ...fields,
});

describe('installerAddress', () => {
  it.each([
    ['the answer\'s installer for the architecture', { installer: { x64: 'https://dl.example/x64.exe', arm64: 'https://dl.example/a.exe' } }, 'https://dl.example/x64.exe'],
    ['the platform\'s installer when the answer has none', { apps: { windows: { installer: { x64: 'http://dl.example/w.exe' } } } }, 'http://dl.example/w.exe'],
    ['the answer\'s installer ahead of the platform\'s', { installer: { x64: 'https://a.example/1' }, apps: { windows: { installer: { x64: 'https://b.example/2' } } } }, 'https://a.example/1'],
    ['the normalised form', { installer: { x64: 'HTTPS://DL.Example:443/a/../setup.exe' } }, 'https://dl.example/setup.exe'],
    ['none for another architecture only', { installer: { arm64: 'https://dl.example/a.exe' } }, null],
    ['none for a relative address', { installer: { x64: '/files/setup.exe' } }, null],
    ['none for another scheme', { installer: { x64: 'file:///C:/setup.exe' } }, null],
    ['none for script', { installer: { x64: 'javascript:alert(1)' } }, null],
    ['none for a value that is not text', { installer: { x64: 42 } }, null],
    ['none without an answer', null, null],
  ])('takes %s', (_, init, expected) => {
    expect(installerAddress(init, 'windows', 'x64')).toBe(expected);
  });

  it('takes nothing before the architecture is known', () => {
    expect(installerAddress({ installer: { x64: 'https://dl.example/x64.exe' } }, 'windows', undefined)).toBeNull();
  });
});

describe('SdkProvider', () => {
  let installs: Record<string, unknown>[];
  let statusReply: () => unknown;

  beforeEach(() => {
    installs = [];
    statusReply = () => status();
    setFakeHandler('sdk_status', () => statusReply());
    setFakeHandler('install_sdk', (args) => {
      installs.push(args);
      return null;
    });
    vi.mocked(getInit).mockResolvedValue({});
  });

  function renderSdk() {
    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>
        <SdkProvider>{children}</SdkProvider>
      </QueryClientProvider>
    );
    return renderHook(() => useSdk(), { wrapper });
  }

  it.each([
    ['installed and current', status(), { ready: true, canInstall: true }],
    ['outdated', status({ outdated: true }), { ready: false }],
    ['missing', status({ installed: false, version: '' }), { ready: false }],
    ['missing with no installer anywhere', status({ installed: false, installerAvailable: false }), { ready: false, canInstall: false }],
  ])('reports an SDK that is %s', async (_, reply, expected) => {
    statusReply = () => reply;
    const { result } = renderSdk();
    expect(result.current.status).toBeNull();
    expect(result.current.ready).toBe(false);
    await waitFor(() => expect(result.current.status).toEqual(reply));
    expect(result.current).toMatchObject(expected);
  });

  it('can install from the service\'s address even when the back end offers none', async () => {
    statusReply = () => status({ installed: false, installerAvailable: false });
    vi.mocked(getInit).mockResolvedValue({ installer: { x64: 'https://dl.example/x64.exe' } });
    const { result } = renderSdk();
    await waitFor(() => expect(result.current.canInstall).toBe(true));
  });

  it.each([
    ['with the service\'s address', { installer: { x64: 'https://dl.example/x64.exe' } }, { url: 'https://dl.example/x64.exe' }],
    ['without an address when the service names none for x64', { installer: { arm64: 'https://dl.example/a.exe' } }, {}],
  ])('installs %s, then asks again and suggests a restart', async (_, init, sent) => {
    vi.mocked(getInit).mockResolvedValue(init);
    statusReply = () => status({ installed: false });
    const { result } = renderSdk();
    await waitFor(() => expect(result.current.status).not.toBeNull());
    if ('url' in sent) await waitFor(() => expect(result.current.canInstall).toBe(true));
    statusReply = () => status();
    await act(() => result.current.install());
    expect(installs).toEqual([sent]);
    expect(result.current).toMatchObject({ installing: false, restartSuggested: true, ready: true });
  });

  it('rejects with the back end\'s text when the install fails, and is no longer installing', async () => {
    setFakeHandler('install_sdk', () => {
      throw 'signature check failed';
    });
    const { result } = renderSdk();
    await waitFor(() => expect(result.current.status).not.toBeNull());
    let install!: Promise<void>;
    act(() => {
      install = result.current.install();
    });
    expect(result.current.installing).toBe(true);
    await act(() => expect(install).rejects.toBe('signature check failed'));
    expect(result.current).toMatchObject({ installing: false, restartSuggested: false });
  });

  it('sends one install at a time: a second call while one runs joins it', async () => {
    const running = deferred();
    setFakeHandler('install_sdk', (args) => {
      installs.push(args);
      return running.promise;
    });
    const { result } = renderSdk();
    await waitFor(() => expect(result.current.status).not.toBeNull());
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = result.current.install();
      second = result.current.install();
    });
    await act(async () => {
      running.resolve(null);
      await Promise.all([first, second]);
    });
    expect(installs).toHaveLength(1);
    expect(result.current).toMatchObject({ installing: false, restartSuggested: true });

    // Once it has ended, the next install is a new request.
    await act(() => result.current.install());
    expect(installs).toHaveLength(2);
  });

  it.each([
    { name: 'fails', newer: () => Promise.reject('busy'), kept: status() },
    { name: 'answers first', newer: () => Promise.resolve(status({ version: '1.5.0' })), kept: status({ version: '1.5.0' }) },
  ])('keeps the newest answer when a newer refresh $name before the first question is answered', async ({ newer, kept }) => {
    const slow = deferred();
    const replies = [() => slow.promise, newer];
    statusReply = () => replies.shift()!();
    const { result } = renderSdk();
    await act(() => result.current.refresh());
    await act(async () => slow.resolve(status()));
    expect(result.current.status).toEqual(kept);
  });

  it('keeps the last answer when a refresh fails', async () => {
    const { result } = renderSdk();
    await waitFor(() => expect(result.current.ready).toBe(true));
    statusReply = () => {
      throw 'busy';
    };
    await act(() => result.current.refresh());
    expect(result.current.status).toEqual(status());
  });
});
