import { useEffect, useState, type ReactNode } from 'react';
import { cn } from './ui/cn';

export interface AppIconProps {
  /** The icon's address; null or empty when the app has none. */
  src: string | null | undefined;
  /** The app's name: its first letter stands in for an icon that fails to load. */
  name: string;
  /** Size and shape of the icon and of the box in its place. */
  className: string;
  /** What stands for an app without an icon; the letter box when not given. */
  absent?: ReactNode;
}

/** The first letter of `name` in a small box, where an app's icon would be. */
export function LetterBox({ name, className }: Pick<AppIconProps, 'name' | 'className'>) {
  return (
    <span
      aria-hidden="true"
      data-letter-box=""
      className={cn('flex shrink-0 items-center justify-center bg-muted text-sm font-semibold text-muted-foreground', className)}
    >
      {Array.from(name.trim())[0] ?? ''}
    </span>
  );
}

/** An app's icon, or the letter box once the icon has failed to load: never a broken image. */
export function AppIcon({ src, name, className, absent }: AppIconProps) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [src]);
  if (!src) return absent ?? <LetterBox name={name} className={className} />;
  if (failed) return <LetterBox name={name} className={className} />;
  return <img src={src} alt="" data-app-icon="" onError={() => setFailed(true)} className={cn('shrink-0', className)} />;
}
