import type { MessageKey } from '../i18n';
import type { Settings } from '../settings';
import { asciiDigits } from '../util/ascii-digits';

export type JunkField = 'junkJc' | 'junkJmin' | 'junkJmax' | 'junkJd';

export interface JunkBounds {
  readonly field: JunkField;
  readonly labelKey: MessageKey;
  readonly min: number;
  readonly max: number;
}

/** The four junk fields in their order, with the bounds every stored value keeps to. */
export const junkFields: readonly JunkBounds[] = [
  { field: 'junkJc', labelKey: 'settings.junkJc', min: 1, max: 128 },
  { field: 'junkJmin', labelKey: 'settings.junkJmin', min: 0, max: 1279 },
  { field: 'junkJmax', labelKey: 'settings.junkJmax', min: 1, max: 1280 },
  { field: 'junkJd', labelKey: 'settings.junkJd', min: 0, max: 1280 },
];

/**
 * The value stored for what the field holds: null when it is empty, else a
 * whole number within the bounds. Input that is no number changes nothing
 * (undefined).
 */
export function junkValue(input: string, { min, max }: Pick<JunkBounds, 'min' | 'max'>): number | null | undefined {
  const text = asciiDigits(input).trim();
  if (text === '') return null;
  const number = Number(text);
  if (!Number.isFinite(number)) return undefined;
  return Math.min(max, Math.max(min, Math.round(number)));
}

type JunkValues = Pick<Settings, 'junkJc' | 'junkJmin' | 'junkJmax' | 'junkJd'>;

/** Jmax must lie above Jmin when both are set; the values are kept all the same. */
export function junkOrderWrong({ junkJmin, junkJmax }: Pick<JunkValues, 'junkJmin' | 'junkJmax'>): boolean {
  return typeof junkJmin === 'number' && typeof junkJmax === 'number' && junkJmax <= junkJmin;
}

export type JunkPreset = Pick<JunkValues, 'junkJc' | 'junkJmin' | 'junkJmax'>;

/** The presets in display order; each leaves the delay as it is. */
export const junkPresets: readonly JunkPreset[] = [
  { junkJc: 3, junkJmin: 1, junkJmax: 3 },
  { junkJc: 30, junkJmin: 10, junkJmax: 30 },
  { junkJc: 3, junkJmin: 50, junkJmax: 1000 },
  { junkJc: 12, junkJmin: 8, junkJmax: 80 },
];

/** A whole number from `low` to `high`, both included, uniform; `random` is in [0, 1). */
function between(low: number, high: number, random: () => number): number {
  return low + Math.floor(random() * (high - low + 1));
}

/** Random small values: Jc 1–100, Jmin 1–200, Jmax above Jmin up to 201; the delay is left as it is. */
export function randomJunk(random: () => number = Math.random): JunkPreset {
  const junkJmin = between(1, 200, random);
  return { junkJc: between(1, 100, random), junkJmin, junkJmax: between(junkJmin + 1, 201, random) };
}
