import { useEffect, useState } from 'react';
import { cn } from './ui';
import { flagAssets } from './flag-assets';

export interface CountryFlagProps {
  code?: string | null;
  className?: string;
}

/** The region's flag, or a box with its code ("··" without one) when there is no image. */
export function CountryFlag({ code, className }: CountryFlagProps) {
  const upper = code ? code.toUpperCase() : '';
  const image = Object.prototype.hasOwnProperty.call(flagAssets, upper) ? flagAssets[upper] : undefined;
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [image]);

  if (image && !failed) {
    return (
      <img
        src={image}
        alt=""
        aria-hidden="true"
        data-flag={upper}
        onError={() => setFailed(true)}
        className={cn('aspect-[3/2] h-4 shrink-0 rounded-sm object-cover', className)}
      />
    );
  }
  return (
    <span
      dir="ltr"
      data-flag-box=""
      className={cn(
        'inline-flex aspect-[3/2] h-4 shrink-0 items-center justify-center rounded-sm bg-muted text-[0.55rem] font-semibold text-muted-foreground',
        className,
      )}
    >
      {upper || '··'}
    </span>
  );
}
