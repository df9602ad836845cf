import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppProviders } from '../../src/registry';
import { usePing } from '../../src/probing';
import { browserShell } from '../../src/shell/browser';
import { deferred } from '../connection/harness';
import { renderPing } from './probe-harness';

afterEach(() => vi.restoreAllMocks());

describe('PingProvider', () => {
  it('is required by usePing', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => usePing())).toThrow('usePing must be used within PingProvider');
  });

  it('is part of the page, with no results and no scan at first', () => {
    const { result } = renderHook(() => usePing(), { wrapper: AppProviders });
    expect(result.current).toMatchObject({ results: {}, scanning: false });
  });

  it('undoes a subscription that completes after it has unmounted', async () => {
    const subscribed = deferred<() => void>();
    const listen = vi.spyOn(browserShell, 'listen').mockImplementation(() => subscribed.promise);
    const unlisten = vi.fn();
    const view = renderPing();
    expect(listen).toHaveBeenCalledWith('probe-result', expect.any(Function));

    view.unmount();
    expect(unlisten).not.toHaveBeenCalled();
    await act(async () => subscribed.resolve(unlisten));
    expect(unlisten).toHaveBeenCalledTimes(1);
  });
});
