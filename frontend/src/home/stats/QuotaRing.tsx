import { useFormatters, useI18n } from '../../i18n';
import { usedFraction } from '../../routes';
import { quotaColour, ringGeometry, ringSize, ringStroke } from '../quota';

export function QuotaRing({ used, total }: { used: number; total: number }) {
  const { t, n } = useI18n();
  const format = useFormatters();
  const fraction = usedFraction(used, total);
  const ring = ringGeometry(fraction);
  const colour = quotaColour(fraction, 'var(--color-download)');
  const sizes = `${format.bytes(used)} / ${format.bytes(total)}`;
  const centre = ringSize / 2;
  return (
    <div
      role="img"
      aria-label={t('home.trafficUsed', { used: format.bytes(used), total: format.bytes(total) })}
      data-testid="quota-ring"
      data-colour={colour}
      className="flex flex-col items-center gap-2"
    >
      <div className="relative" style={{ width: ringSize, height: ringSize }}>
        <svg width={ringSize} height={ringSize} viewBox={`0 0 ${ringSize} ${ringSize}`} aria-hidden="true">
          <g transform={`rotate(${ring.rotation} ${centre} ${centre})`} fill="none" strokeWidth={ringStroke} strokeLinecap="round">
            <circle cx={centre} cy={centre} r={ring.radius} className="stroke-muted" strokeDasharray={ring.track} />
            <circle
              cx={centre}
              cy={centre}
              r={ring.radius}
              stroke={colour}
              strokeDasharray={ring.filled}
              style={{ transition: 'stroke-dasharray 600ms, stroke 600ms' }}
            />
          </g>
        </svg>
        <div className="absolute inset-0 flex flex-col items-center justify-center">
          <span className="text-lg font-semibold tabular-nums">{n(fraction, { style: 'percent', maximumFractionDigits: 0 })}</span>
          <span className="text-[0.65rem] text-muted-foreground">{t('stats.used')}</span>
        </div>
      </div>
      <span dir="ltr" className="text-xs text-muted-foreground tabular-nums">
        {sizes}
      </span>
    </div>
  );
}
