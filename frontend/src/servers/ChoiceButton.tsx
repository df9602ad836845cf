import type { ButtonHTMLAttributes } from 'react';
import { cn } from '../components/ui';

export interface ChoiceButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  selected: boolean;
}

/** A row of a picker; the chosen one is outlined in the accent colour. */
export function ChoiceButton({ selected, className, ...props }: ChoiceButtonProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      className={cn(
        'flex w-full items-center gap-3 rounded-lg border border-border bg-card px-3 py-2 text-start transition-colors hover:bg-accent',
        selected && 'border-primary ring-1 ring-primary',
        className,
      )}
      {...props}
    />
  );
}
