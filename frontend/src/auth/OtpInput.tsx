import { OTPInput, type SlotProps } from 'input-otp';
import { forwardRef } from 'react';
import { cn } from '../components/ui';

interface OtpInputProps {
  length: number;
  value: string;
  onChange(value: string): void;
  disabled?: boolean;
  autoFocus?: boolean;
  'aria-labelledby'?: string;
}

/** One-time-code entry: a joined row of single-character slots. Any character is accepted. */
export const OtpInput = forwardRef<HTMLInputElement, OtpInputProps>(function OtpInput({ length, ...props }, ref) {
  return (
    <div dir="ltr" className="flex justify-center">
      <OTPInput
        ref={ref}
        {...props}
        maxLength={length}
        inputMode="numeric"
        // The page runs in an embedded window without password-manager badges to make room for.
        pushPasswordManagerStrategy="none"
        containerClassName="flex items-center has-[:disabled]:opacity-50"
        render={({ slots }) => (
          <div className="flex items-center">
            {slots.map((slot, index) => (
              <Slot key={index} {...slot} />
            ))}
          </div>
        )}
      />
    </div>
  );
});

function Slot({ char, isActive, hasFakeCaret }: SlotProps) {
  return (
    <div
      data-active={isActive || undefined}
      className={cn(
        'relative flex size-10 items-center justify-center border-y border-e border-border bg-muted font-mono text-base shadow-sm transition-all first:rounded-s-md first:border-s last:rounded-e-md',
        isActive && 'z-10 ring-2 ring-ring',
      )}
    >
      {char}
      {hasFakeCaret && (
        <div className="pointer-events-none absolute inset-0 flex items-center justify-center">
          <div className="h-4 w-px animate-caret-blink bg-foreground" />
        </div>
      )}
    </div>
  );
}
