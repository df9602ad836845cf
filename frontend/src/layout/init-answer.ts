import { BrandConfig } from '../brand/brand';
import { appVersion } from '../app-version';
import { isOlderVersion } from './is-older-version';

// The parts of the account service's "/init" answer that the notices read.
// The answer is outside input: every field is checked before use.

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string | undefined =>
  typeof value === 'string' && value !== '' ? value : undefined;

export interface ServiceNotice {
  maintenance: boolean;
  /** The service's own maintenance text, when it gave one. */
  maintenanceMessage?: string;
  updateRequired: boolean;
  /** Where the update can be had; only meaningful with `updateRequired`. */
  downloadAddress?: string;
}

/** The support site of the answer, when it names one. */
export function supportSite(init: unknown): string | undefined {
  return isObject(init) && isObject(init.support) ? text(init.support.site_url) : undefined;
}

export function serviceNotice(init: unknown): ServiceNotice {
  const answer = isObject(init) ? init : {};
  const apps = isObject(answer.apps) ? answer.apps : {};
  const entry = isObject(apps[BrandConfig.api.platform]) ? (apps[BrandConfig.api.platform] as Json) : {};
  const minimum = text(entry.min_supported_version);
  return {
    maintenance: answer.maintenance === true,
    maintenanceMessage: text(answer.maintenance_message),
    updateRequired: minimum !== undefined && isOlderVersion(appVersion, minimum),
    downloadAddress: text(entry.download_url) ?? supportSite(answer) ?? BrandConfig.links.website,
  };
}

export interface Announcement {
  id: number;
  title?: string;
  content?: string;
  link?: string;
  image?: string;
  colours?: { background: string; text: string };
  dismissible: boolean;
  /** A dismissal lasts only until the program ends. */
  always: boolean;
  priority: number;
}

function announcement(raw: unknown): Announcement | null {
  if (!isObject(raw) || typeof raw.id !== 'number' || !Number.isFinite(raw.id)) return null;
  const background = text(raw.bg_color);
  const foreground = text(raw.text_color);
  return {
    id: raw.id,
    title: text(raw.title),
    content: text(raw.content),
    link: text(raw.link),
    image: text(raw.image),
    colours: background && foreground ? { background, text: foreground } : undefined,
    dismissible: raw.is_dismissible !== false && raw.is_sticky !== true,
    always: raw.show_frequency === 'always',
    priority: typeof raw.priority === 'number' && Number.isFinite(raw.priority) ? raw.priority : 0,
  };
}

/** The answer's announcements, highest priority first; equal ones keep the service's order. */
export function announcementsOf(init: unknown): Announcement[] {
  if (!isObject(init) || !Array.isArray(init.announcements)) return [];
  const all = init.announcements.map(announcement).filter((a): a is Announcement => a !== null);
  return all.sort((a, b) => b.priority - a.priority);
}

/** Title and content joined the way the row and its tooltip show them. */
export function announcementText(item: Pick<Announcement, 'title' | 'content'>): string {
  return [item.title, item.content].filter(Boolean).join(' — ');
}
