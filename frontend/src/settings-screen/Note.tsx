import type { ReactNode } from 'react';
import { cn } from '../components/ui';

export type NoteTone = 'red' | 'amber';

const toneClass: Record<NoteTone, string> = {
  red: 'border-destructive text-destructive',
  amber: 'border-amber-500 text-amber-700 dark:text-amber-400',
};

/** A short framed message under a panel: a failure in red, a warning in amber. */
export function Note({ tone, testId, children }: { tone: NoteTone; testId: string; children: ReactNode }) {
  return (
    <div data-testid={testId} className={cn('rounded-md border px-3 py-2 text-sm', toneClass[tone])}>
      {children}
    </div>
  );
}

/** A text from the back end (a failure, a path): always left to right. */
export function MachineText({
  children,
  className,
  'data-testid': testId,
}: {
  children: ReactNode;
  className?: string;
  'data-testid'?: string;
}) {
  return (
    <bdi dir="ltr" data-testid={testId} className={cn('block break-all text-start', className)}>
      {children}
    </bdi>
  );
}
