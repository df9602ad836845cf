import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SettingsProvider, useSettings } from '../../src/settings';
import { defaultSettings } from '../../src/settings/settings';
import { setFakeHandler } from '../../src/shell/browser';

const wrapper = ({ children }: { children: ReactNode }) => <SettingsProvider>{children}</SettingsProvider>;
const stored = () => JSON.parse(localStorage.getItem('settings') ?? 'null');
const trayCalls: unknown[] = [];

// A system colour preference the test can flip.
function fakeSystemTheme(initiallyDark: boolean) {
  let dark = initiallyDark;
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  vi.stubGlobal('matchMedia', vi.fn(() => query));
  return {
    listeners,
    set(next: boolean) {
      dark = next;
      listeners.forEach((listener) => listener());
    },
  };
}

beforeEach(() => {
  localStorage.clear();
  trayCalls.length = 0;
  setFakeHandler('set_minimize_to_tray', (args) => {
    trayCalls.push(args.enabled);
    return null;
  });
  document.documentElement.className = '';
  document.documentElement.style.colorScheme = '';
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('SettingsProvider', () => {
  it('stores the defaults at start when nothing was stored', () => {
    renderHook(() => useSettings(), { wrapper });
    expect(stored()).toEqual(defaultSettings());
  });

  it('stores an older record completed at start', () => {
    localStorage.setItem('settings', JSON.stringify({ split: { mode: 'disallow' } }));
    const { result } = renderHook(() => useSettings(), { wrapper });
    expect(result.current.settings.split).toEqual({ mode: 'disallow', apps: [], excludedIps: [] });
    expect(stored().selection).toEqual(defaultSettings().selection);
  });

  it('replaces top-level fields and split fields, and writes each change', () => {
    const { result } = renderHook(() => useSettings(), { wrapper });
    act(() => result.current.update({ killSwitch: true, split: { mode: 'allow', apps: ['a.exe'], excludedIps: [] } }));
    act(() => result.current.updateSplit({ excludedIps: ['10.0.0.0/8'] }));
    expect(result.current.settings.killSwitch).toBe(true);
    expect(result.current.settings.split).toEqual({ mode: 'allow', apps: ['a.exe'], excludedIps: ['10.0.0.0/8'] });
    expect(stored().split).toEqual(result.current.settings.split);
  });

  it('applies two updates made in one event', () => {
    const { result } = renderHook(() => useSettings(), { wrapper });
    act(() => {
      result.current.update({ mtu: 1280 });
      result.current.updateSplit({ mode: 'disallow' });
      result.current.selectRoute({ serviceId: 1 });
    });
    expect(result.current.settings).toMatchObject({ mtu: 1280, split: { mode: 'disallow' }, selection: { serviceId: 1 } });
  });

  it('keeps the same record and writes nothing when a route selection changes nothing', () => {
    const { result } = renderHook(() => useSettings(), { wrapper });
    act(() => result.current.selectRoute({ serviceId: 4, connectionId: 'c' }));
    const before = result.current.settings;
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    act(() => result.current.selectRoute({ serviceId: 4, connectionId: 'c', nodeId: null }));
    expect(result.current.settings).toBe(before);
    expect(setItem).not.toHaveBeenCalled();
    act(() => result.current.selectRoute({ tunnelId: 9 }));
    expect(result.current.settings.selection).toEqual({ serviceId: 4, connectionId: 'c', tunnelId: 9, nodeId: null });
  });

  it('resets to the defaults', () => {
    const { result } = renderHook(() => useSettings(), { wrapper });
    act(() => result.current.update({ theme: 'dark', junkJc: 9 }));
    act(() => result.current.reset());
    expect(result.current.settings).toEqual(defaultSettings());
  });

  it('keeps working when the storage refuses reads and writes', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const { result } = renderHook(() => useSettings(), { wrapper });
    act(() => result.current.update({ killSwitch: true }));
    expect(result.current.settings.killSwitch).toBe(true);
  });

  it('tells the back end the minimize-to-tray flag at start and on every change, ignoring failures', async () => {
    const { result } = renderHook(() => useSettings(), { wrapper });
    await act(async () => {});
    expect(trayCalls).toEqual([true]);
    setFakeHandler('set_minimize_to_tray', (args) => {
      trayCalls.push(args.enabled);
      throw 'no window';
    });
    await act(async () => result.current.update({ minimizeToTray: false }));
    expect(trayCalls).toEqual([true, false]);
  });

  it.each<['light' | 'dark' | 'system', boolean, boolean]>([
    ['light', true, false],
    ['dark', false, true],
    ['system', true, true],
    ['system', false, false],
  ])('applies theme %s with a system preference dark=%s', (theme, systemDark, dark) => {
    fakeSystemTheme(systemDark);
    localStorage.setItem('settings', JSON.stringify({ theme }));
    renderHook(() => useSettings(), { wrapper });
    expect(document.documentElement.classList.contains('dark')).toBe(dark);
    expect(document.documentElement.style.colorScheme).toBe(dark ? 'dark' : 'light');
  });

  it('follows the system preference only while the theme is "system"', () => {
    const system = fakeSystemTheme(false);
    const { result } = renderHook(() => useSettings(), { wrapper });
    act(() => system.set(true));
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    act(() => result.current.update({ theme: 'light' }));
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(system.listeners.size).toBe(0);
    act(() => system.set(true));
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });

  it('refuses to be used outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useSettings())).toThrow('useSettings must be used within SettingsProvider');
  });
});
