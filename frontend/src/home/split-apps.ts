import { secureImageSource } from '../shell/web-links';
import type { SplitSettings } from '../settings';
import { isRecord } from '../util/is-record';

export interface SplitApp {
  label: string;
  /** An https image of the catalog, or none. */
  icon: string | null;
  tooltip: string;
}

interface CatalogEntry {
  name: string;
  icon: string | null;
}

const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** Every process name of the catalog's apps, trimmed and lower-cased, to its app. */
export function catalogIndex(categories: unknown): Map<string, CatalogEntry> {
  const index = new Map<string, CatalogEntry>();
  for (const category of list(categories)) {
    for (const app of list(isRecord(category) ? category.apps : undefined)) {
      if (!isRecord(app) || typeof app.name !== 'string') continue;
      const entry = { name: app.name, icon: secureImageSource(app.icon_url) };
      const names = isRecord(app.windows) ? list(app.windows.process_names) : [];
      for (const name of names) {
        if (typeof name === 'string' && name.trim() !== '') index.set(name.trim().toLowerCase(), entry);
      }
    }
  }
  return index;
}

const fileName = (entry: string) => entry.slice(Math.max(entry.lastIndexOf('/'), entry.lastIndexOf('\\')) + 1);

export function splitApps(apps: readonly string[], index: Map<string, CatalogEntry>): SplitApp[] {
  return apps.map((entry) => {
    const file = fileName(entry);
    const known = index.get(file.toLowerCase());
    const label = known?.name ?? file;
    return { label, icon: known?.icon ?? null, tooltip: `${label} — ${entry}` };
  });
}

export type SplitSummaryKey = 'home.splitSummaryAll' | 'home.appsNone' | 'home.appsOnlyThese' | 'home.appsAllButThese';

export function splitSummaryKey(split: Pick<SplitSettings, 'mode' | 'apps'>): SplitSummaryKey {
  if (split.mode === 'all') return 'home.splitSummaryAll';
  if (split.apps.length === 0) return 'home.appsNone';
  return split.mode === 'allow' ? 'home.appsOnlyThese' : 'home.appsAllButThese';
}

export const shownIcons = 5;
