import { forwardRef, type TextareaHTMLAttributes } from 'react';
import { cn } from '../components/ui';

/** A text box of several rows, looking like the kit's one-line field. */
export const TextArea = forwardRef<HTMLTextAreaElement, TextareaHTMLAttributes<HTMLTextAreaElement>>(
  ({ className, ...props }, ref) => (
    <textarea
      ref={ref}
      dir="auto"
      className={cn(
        'flex w-full min-w-0 resize-y rounded-md border border-transparent bg-muted px-3 py-2 text-sm outline-none transition-shadow placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50',
        className,
      )}
      {...props}
    />
  ),
);
TextArea.displayName = 'TextArea';
