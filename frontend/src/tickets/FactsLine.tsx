import { Fragment, type ReactNode } from 'react';
import { cn } from '../components/ui';

/**
 * The facts under a ticket's title, joined with " · ". Each fact is isolated,
 * so one written in the other direction (an English category on a Persian
 * page, a ticket number) keeps its order and never swaps places with its
 * neighbours.
 */
export function FactsLine({ facts, className }: { facts: ReactNode[]; className?: string }) {
  return (
    <span data-testid="ticket-details" className={cn('text-xs text-muted-foreground', className)}>
      {facts.map((fact, index) => (
        // The facts have fixed places; their order never changes while shown.
        <Fragment key={index}>
          {index > 0 && ' · '}
          {fact}
        </Fragment>
      ))}
    </span>
  );
}
