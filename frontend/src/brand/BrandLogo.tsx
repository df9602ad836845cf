import { useState } from 'react';
import { BrandConfig } from './brand';

/**
 * The brand's image, decorative only. When the file is missing or broken, the
 * first letter of the short name on the primary colour stands in for it.
 */
export function BrandLogo({ className }: { className?: string }) {
  const [broken, setBroken] = useState(false);
  if (broken) {
    const letter = Array.from(BrandConfig.shortName)[0] ?? '';
    return (
      <svg viewBox="0 0 32 32" aria-hidden="true" data-testid="brand-logo-fallback" className={className}>
        <rect width="32" height="32" rx="8" className="fill-primary" />
        <text
          x="16"
          y="16"
          dominantBaseline="central"
          textAnchor="middle"
          fontSize="18"
          fontWeight="700"
          className="fill-primary-foreground"
        >
          {letter}
        </text>
      </svg>
    );
  }
  return <img src={BrandConfig.logo} alt="" aria-hidden="true" className={className} onError={() => setBroken(true)} />;
}
