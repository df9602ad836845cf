import { useId, useRef, type ReactNode } from 'react';
import { Input, Label } from '../components/ui';
import { useTypedBeforeStart } from '../util/use-typed-before-start';

interface PasswordFieldProps {
  label: string;
  autoComplete: 'current-password' | 'new-password';
  value: string;
  onChange(value: string): void;
  /** The lines under the field. */
  children: ReactNode;
}

/** A labelled password input with its hints. */
export function PasswordField({ label, autoComplete, value, onChange, children }: PasswordFieldProps) {
  const id = useId();
  const field = useRef<HTMLInputElement>(null);
  useTypedBeforeStart(field, value, onChange);
  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor={id}>{label}</Label>
      <Input
        ref={field}
        id={id}
        type="password"
        autoComplete={autoComplete}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      {children}
    </div>
  );
}
