import { secureImageSource } from '../shell/web-links';
import { isRecord } from '../util/is-record';

export interface CatalogApp {
  id: string;
  name: string;
  /** An https image, or null: the service's addresses load nothing over any other scheme. */
  icon: string | null;
  popular: boolean;
  /** The executable names, trimmed, empty ones dropped. */
  processNames: string[];
}

export interface CatalogCategory {
  id: string;
  name: string;
  apps: CatalogApp[];
}

const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const identifier = (value: unknown, fallback: number) =>
  typeof value === 'string' || typeof value === 'number' ? String(value) : `#${fallback}`;

function readApp(app: unknown, index: number): CatalogApp | null {
  if (!isRecord(app) || typeof app.name !== 'string') return null;
  const names = isRecord(app.windows) ? list(app.windows.process_names) : [];
  return {
    id: identifier(app.id, index),
    name: app.name,
    icon: secureImageSource(app.icon_url),
    popular: app.popular === true,
    processNames: names.map(text).map((name) => name.trim()).filter((name) => name !== ''),
  };
}

/** The categories of the catalog answer; records that are not what they should be are left out. */
export function readCatalog(categories: unknown): CatalogCategory[] {
  return list(categories).flatMap((category, index) => {
    if (!isRecord(category)) return [];
    const apps = list(category.apps)
      .map(readApp)
      .filter((app): app is CatalogApp => app !== null);
    return [{ id: identifier(category.id, index), name: text(category.name), apps }];
  });
}

/** The categories keeping only the apps whose name holds `search` (trimmed, in any letter case); empty ones go. */
export function searchCatalog(categories: readonly CatalogCategory[], search: string): CatalogCategory[] {
  const wanted = search.trim().toLowerCase();
  return categories
    .map((category) => ({ ...category, apps: category.apps.filter((app) => app.name.toLowerCase().includes(wanted)) }))
    .filter((category) => category.apps.length > 0);
}

/** An app counts as added when it has names and every one of them is listed, in any letter case. */
export function isAdded(app: CatalogApp, listed: ReadonlySet<string>): boolean {
  return app.processNames.length > 0 && app.processNames.every((name) => listed.has(name.toLowerCase()));
}

/** The current entries in lower case, as `isAdded` compares them. */
export const listedNames = (apps: readonly string[]) => new Set(apps.map((entry) => entry.toLowerCase()));
