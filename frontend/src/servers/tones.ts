/** The four colours a measurement or a figure is shown in. */
export type Tone = 'green' | 'amber' | 'red' | 'muted';

export const toneClass: Record<Tone, string> = {
  green: 'text-green-600 dark:text-green-400',
  amber: 'text-amber-600 dark:text-amber-400',
  red: 'text-destructive',
  muted: 'text-muted-foreground',
};
