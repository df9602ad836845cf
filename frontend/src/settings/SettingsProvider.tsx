import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { onSessionChange } from '../api/session';
import { commandClient } from '../generated/commands';
import { defaultSettings, type RouteSelection, type Settings, type SplitSettings } from './settings';
import { storedSettings, storeSettings } from './stored-settings';
import { followTheme } from './theme';

export interface SettingsStore {
  settings: Settings;
  update(patch: Partial<Settings>): void;
  updateSplit(patch: Partial<SplitSettings>): void;
  selectRoute(patch: Partial<RouteSelection>): void;
  reset(): void;
}

const SettingsContext = createContext<SettingsStore | null>(null);

const selectionKeys: readonly (keyof RouteSelection)[] = ['serviceId', 'connectionId', 'tunnelId', 'nodeId'];

export function SettingsProvider({ children }: { children: ReactNode }) {
  const [settings, setSettings] = useState(storedSettings);

  // Also right after mounting, so a completed older record is stored at once.
  useEffect(() => {
    storeSettings(settings);
  }, [settings]);

  useLayoutEffect(() => followTheme(settings.theme), [settings.theme]);

  useEffect(() => {
    commandClient.setMinimizeToTray({ enabled: settings.minimizeToTray }).catch(() => {
      // the back end keeps its own flag; nothing to show
    });
  }, [settings.minimizeToTray]);

  const update = useCallback((patch: Partial<Settings>) => {
    setSettings((current) => ({ ...current, ...patch }));
  }, []);

  const updateSplit = useCallback((patch: Partial<SplitSettings>) => {
    setSettings((current) => ({ ...current, split: { ...current.split, ...patch } }));
  }, []);

  const selectRoute = useCallback((patch: Partial<RouteSelection>) => {
    setSettings((current) => {
      const selection = { ...current.selection, ...patch };
      const unchanged = selectionKeys.every((key) => selection[key] === current.selection[key]);
      // The same object keeps React from re-rendering and the effect above from writing.
      return unchanged ? current : { ...current, selection };
    });
  }, []);

  // The chosen route names the account's own services: the next account starts without it.
  useEffect(
    () => onSessionChange((session) => session || setSettings((current) => ({ ...current, selection: defaultSettings().selection }))),
    [],
  );

  const reset = useCallback(() => setSettings(defaultSettings()), []);

  const store = useMemo(
    () => ({ settings, update, updateSplit, selectRoute, reset }),
    [settings, update, updateSplit, selectRoute, reset],
  );
  return <SettingsContext.Provider value={store}>{children}</SettingsContext.Provider>;
}

export function useSettings(): SettingsStore {
  const context = useContext(SettingsContext);
  if (!context) throw new Error('useSettings must be used within SettingsProvider');
  return context;
}
