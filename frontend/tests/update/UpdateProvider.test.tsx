import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { reportAppError } from '../../src/telemetry';
import { useUpdate } from '../../src/update';
import { offered, startFakeUpdater, UpdateWrapper, type FakeUpdater } from './update-fixture';

vi.mock('../../src/telemetry', () => ({ reportAppError: vi.fn(), trackEvent: vi.fn() }));

let updater: FakeUpdater;

beforeEach(() => {
  localStorage.setItem('locale', 'en');
  vi.mocked(reportAppError).mockClear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  updater = startFakeUpdater();
});

function renderUpdate() {
  return renderHook(() => useUpdate(), { wrapper: UpdateWrapper });
}

async function offeredUpdate() {
  updater.answer = () => offered;
  const hook = renderUpdate();
  await waitFor(() => expect(hook.result.current.phase).toBe('available'));
  return hook;
}

/** Starts the install of the offered update and waits until its download runs; `done` ends with the install. */
async function startInstall(update: ReturnType<typeof useUpdate>): Promise<{ done: Promise<void> }> {
  let done!: Promise<void>;
  act(() => {
    done = update.installAndRelaunch();
  });
  await waitFor(() => expect(updater.download).not.toBeNull());
  return { done };
}

describe('UpdateProvider', () => {
  it('checks once at start and offers what it finds', async () => {
    const { result } = await offeredUpdate();
    expect(result.current).toMatchObject({ configured: true, version: '1.3.0', notes: 'Faster start', error: null });
    expect(updater.checks).toBe(1);
  });

  it('says "up to date" only after a check that found nothing', async () => {
    const { result } = renderUpdate();
    await waitFor(() => expect(result.current.lastCheck).toBe('upToDate'));
    expect(result.current.phase).toBe('idle');
  });

  it('keeps a failed check at start silent, but says it when the user asked', async () => {
    updater.answer = () => Promise.reject('no update manifest could be read');
    const { result } = renderUpdate();
    await waitFor(() => expect(updater.checks).toBe(1));
    await waitFor(() => expect(result.current.phase).toBe('idle'));
    expect(result.current.lastCheck).toBeNull();
    expect(console.error).toHaveBeenCalledWith('update check failed', 'no update manifest could be read');

    await act(() => result.current.check());
    expect(result.current).toMatchObject({ phase: 'idle', lastCheck: 'failed', error: null });
    expect(reportAppError).not.toHaveBeenCalled();
  });

  it('takes an answer that is no update for a failed check', async () => {
    updater.answer = () => ({ version: 7 });
    const { result } = renderUpdate();
    await waitFor(() => expect(updater.checks).toBe(1));
    await act(() => result.current.check());
    expect(result.current).toMatchObject({ phase: 'idle', lastCheck: 'failed' });
  });

  it('downloads with progress, then restarts', async () => {
    const { result } = await offeredUpdate();
    const install = (await startInstall(result.current)).done;
    expect(result.current).toMatchObject({ phase: 'downloading', progress: { downloaded: 0, total: null } });
    act(() => {
      updater.emit({ event: 'Started', data: { contentLength: 4000 } });
      updater.emit({ event: 'Progress', data: { chunkLength: 1000 } });
      updater.emit({ event: 'Progress', data: { chunkLength: 1000 } });
    });
    expect(result.current.progress).toEqual({ downloaded: 2000, total: 4000 });
    expect(updater.restarts).toBe(0);
    await act(async () => {
      updater.download!.finish();
      await install;
    });
    expect(updater.restarts).toBe(1);
    expect(reportAppError).not.toHaveBeenCalled();
  });

  it('shows and reports a package that fails verification, and never restarts', async () => {
    const { result } = await offeredUpdate();
    const install = (await startInstall(result.current)).done;
    await act(async () => {
      updater.download!.fail('the package signature does not verify with the configured key');
      await install;
    });
    expect(result.current).toMatchObject({ phase: 'error', error: 'the package signature does not verify with the configured key' });
    expect(reportAppError).toHaveBeenCalledWith('the package signature does not verify with the configured key', {
      source: 'updater',
      operation: 'install',
    });
    expect(updater.restarts).toBe(0);
  });

  it('reports a restart that fails', async () => {
    const { result } = await offeredUpdate();
    setFakeFacilityHandler('process', 'restart', () => Promise.reject('not permitted: process|restart'));
    const install = (await startInstall(result.current)).done;
    await act(async () => {
      updater.download!.finish();
      await install;
    });
    expect(result.current).toMatchObject({ phase: 'error', error: 'not permitted: process|restart' });
    expect(reportAppError).toHaveBeenCalledTimes(1);
  });

  it('runs one thing at a time: no check and no second download while a download runs', async () => {
    const { result } = await offeredUpdate();
    await startInstall(result.current);
    const first = updater.download;
    await act(async () => {
      await result.current.check();
      await result.current.installAndRelaunch();
    });
    expect(updater.checks).toBe(1);
    expect(updater.download).toBe(first);
    expect(result.current.phase).toBe('downloading');
  });

  it('installs nothing without an update held', async () => {
    const { result } = renderUpdate();
    await waitFor(() => expect(result.current.lastCheck).toBe('upToDate'));
    await act(() => result.current.installAndRelaunch());
    expect(updater.download).toBeNull();
    expect(result.current.phase).toBe('idle');
  });

  it('dismissing keeps the version, and a later check offers it again', async () => {
    const { result } = await offeredUpdate();
    act(() => result.current.dismiss());
    expect(result.current).toMatchObject({ phase: 'idle', version: '1.3.0', lastCheck: null });
    await act(() => result.current.check());
    expect(result.current.phase).toBe('available');
  });

  it('fails outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useUpdate())).toThrow('useUpdate must be used within UpdateProvider');
  });
});
