import type { MessageKey } from '../i18n';

export type AddOutcome = { apps: string[] } | { error: MessageKey };

/**
 * The app list after adding `candidates` (picked paths or a catalog app's
 * executable names): each is trimmed, and empty ones and those already listed
 * in any letter case are skipped; nothing new is a repeat.
 */
export function addApps(current: readonly string[], candidates: readonly string[]): AddOutcome {
  const seen = new Set(current.map((entry) => entry.toLowerCase()));
  const added: string[] = [];
  for (const candidate of candidates) {
    const entry = candidate.trim();
    if (entry === '' || seen.has(entry.toLowerCase())) continue;
    // The tunnel driver takes the list as one comma-separated text: such an
    // entry would become two wrong ones and its app would escape the rule.
    if (entry.includes(',')) return { error: 'split.commaInEntry' };
    seen.add(entry.toLowerCase());
    added.push(entry);
  }
  if (added.length === 0) return { error: 'split.duplicate' };
  return { apps: [...current, ...added] };
}

/** The list without every entry equal to `entry`. */
export const removeEntry = (list: readonly string[], entry: string) => list.filter((item) => item !== entry);
