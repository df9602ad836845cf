import { Loader2Icon } from 'lucide-react';
import { cn } from './cn';

export function Spinner({ className }: { className?: string }) {
  // The label is one of the few texts outside the dictionaries: assistive only.
  return <Loader2Icon role="status" aria-label="Loading" className={cn('size-4 animate-spin', className)} />;
}
