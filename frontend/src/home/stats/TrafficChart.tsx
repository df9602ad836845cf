import { useMemo } from 'react';
import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import type { TrafficRate, TrafficSample } from '../../connection';
import { useFormatters, useI18n } from '../../i18n';
import { chartCeiling, chartPoints, type ChartPoint } from '../chart-points';
import { useChart } from './ChartContainer';

const seriesNames = ['download', 'upload'] as const;

function Legend({ rate }: { rate: TrafficRate }) {
  const { t } = useI18n();
  const format = useFormatters();
  const config = useChart();
  return (
    <div className="flex flex-wrap gap-4 text-xs">
      {seriesNames.map((name) => (
        <div key={name} className="flex items-center gap-1.5" data-testid={`rate-${name}`}>
          <span aria-hidden="true" className="size-2 rounded-full" style={{ background: `var(--color-${name})` }} />
          <span className="text-muted-foreground">{t(config[name].labelKey)}</span>
          <span dir="ltr" className="font-medium tabular-nums">
            {format.rate(rate[name])}
          </span>
        </div>
      ))}
    </div>
  );
}

function ChartTooltip({ active, payload }: { active?: boolean; payload?: { payload: ChartPoint }[] }) {
  const { t } = useI18n();
  const format = useFormatters();
  const config = useChart();
  const point = payload?.[0]?.payload;
  if (!active || !point) return null;
  return (
    <div className="rounded-md border border-border bg-popover px-2 py-1 text-xs text-popover-foreground shadow">
      <div dir="ltr" className="font-medium">{point.time}</div>
      {seriesNames.map((name) => (
        <div key={name} className="flex items-center gap-1.5">
          <span aria-hidden="true" className="size-2 rounded-full" style={{ background: `var(--color-${name})` }} />
          {t(config[name].labelKey)} <span dir="ltr">{format.rate(point[name])}</span>
        </div>
      ))}
    </div>
  );
}

export function TrafficChart({ history, rate }: { history: readonly TrafficSample[]; rate: TrafficRate }) {
  const { d } = useI18n();
  const points = useMemo(
    () => chartPoints(history, Date.now(), (ms) => d(ms, { hour: '2-digit', minute: '2-digit', second: '2-digit' })),
    [history, d],
  );
  return (
    <div className="flex flex-col gap-2">
      <Legend rate={rate} />
      <div className="h-32 w-full" dir="ltr">
        <ResponsiveContainer width="100%" height="100%">
          <AreaChart data={points} margin={{ top: 4, right: 0, bottom: 0, left: 0 }}>
            <defs>
              {seriesNames.map((name) => (
                <linearGradient key={name} id={`fill-${name}`} x1="0" y1="0" x2="0" y2="1">
                  <stop offset="0%" stopColor={`var(--color-${name})`} stopOpacity={0.35} />
                  <stop offset="100%" stopColor={`var(--color-${name})`} stopOpacity={0.02} />
                </linearGradient>
              ))}
            </defs>
            <CartesianGrid vertical={false} strokeDasharray="3 3" className="stroke-border" />
            <XAxis dataKey="timestamp" hide />
            <YAxis hide domain={[0, chartCeiling(points)]} />
            <Tooltip content={<ChartTooltip />} />
            {seriesNames.map((name) => (
              <Area
                key={name}
                dataKey={name}
                type="monotone"
                stroke={`var(--color-${name})`}
                strokeWidth={2}
                fill={`url(#fill-${name})`}
                dot={false}
                activeDot={false}
                isAnimationActive={false}
              />
            ))}
          </AreaChart>
        </ResponsiveContainer>
      </div>
    </div>
  );
}
