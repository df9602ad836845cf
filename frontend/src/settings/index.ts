export { SettingsProvider, useSettings, type SettingsStore } from './SettingsProvider';
export { defaultSettings } from './settings';
export type { Identifier, RouteSelection, Settings, SplitSettings, ThemeChoice, TunnelMode, XrayMode } from './settings';
