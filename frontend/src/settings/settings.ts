import { BrandConfig } from '../brand/brand';
import { isRecord } from '../util/is-record';

export type ThemeChoice = 'system' | 'light' | 'dark';
export type TunnelMode = 'kernel' | 'adapter';
export type XrayMode = 'tun' | 'proxy';

export interface SplitSettings {
  mode: 'all' | 'allow' | 'disallow';
  apps: string[];
  excludedIps: string[];
}

/** An account-service identifier, compared for equality only, as the service sends it. */
export type Identifier = string | number;

export interface RouteSelection {
  serviceId: Identifier | null;
  connectionId: Identifier | null;
  tunnelId: Identifier | null;
  nodeId: Identifier | null;
}

/** The user's choices that outlive a run, stored whole under `settings`. */
export interface Settings {
  theme: ThemeChoice;
  tunnelMode: TunnelMode;
  xrayMode: XrayMode;
  killSwitch: boolean;
  minimizeToTray: boolean;
  junkEnabled: boolean;
  junkJc: number | null;
  junkJmin: number | null;
  junkJmax: number | null;
  junkJd: number | null;
  split: SplitSettings;
  mtu: number;
  selection: RouteSelection;
}

export function defaultSettings(): Settings {
  const { junk } = BrandConfig;
  return {
    theme: 'system',
    tunnelMode: 'kernel',
    xrayMode: 'tun',
    killSwitch: false,
    minimizeToTray: true,
    junkEnabled: junk.enabledByDefault,
    junkJc: junk.jc,
    junkJmin: junk.jmin,
    junkJmax: junk.jmax,
    junkJd: junk.jd,
    split: { mode: 'all', apps: [], excludedIps: [] },
    mtu: 1420,
    selection: { serviceId: null, connectionId: null, tunnelId: null, nodeId: null },
  };
}

/**
 * The stored record completed with the defaults, so a record written by an
 * older version gains the fields it lacks. Anything that is not a JSON object
 * counts as nothing stored. Values are taken as stored, unchecked.
 */
export function loadSettings(stored: string | null): Settings {
  const defaults = defaultSettings();
  if (!stored) return defaults;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return defaults;
  }
  if (!isRecord(parsed)) return defaults;
  return {
    ...defaults,
    ...parsed,
    split: { ...defaults.split, ...(isRecord(parsed.split) ? parsed.split : {}) },
    selection: { ...defaults.selection, ...(isRecord(parsed.selection) ? parsed.selection : {}) },
  } as Settings;
}
