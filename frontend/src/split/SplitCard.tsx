import type { HTMLAttributes } from 'react';
import { cn } from '../components/ui';

/** One card of the split screen. */
export function SplitCard({ className, ...props }: HTMLAttributes<HTMLElement>) {
  return <section className={cn('flex flex-col gap-3 rounded-xl border border-border bg-card p-4', className)} {...props} />;
}
