import { useConnection } from '../../connection';
import { useFormatters, useI18n } from '../../i18n';
import { cn } from '../../components/ui';
import { isLimited, type ServiceTraffic } from '../../routes';
import { ChartContainer } from './ChartContainer';
import { QuotaRing } from './QuotaRing';
import { trafficSeries } from './series';
import { TrafficChart } from './TrafficChart';

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function Cell({ label, value, tone }: { label: string; value: string; tone?: string }) {
  return (
    <div className="flex min-w-0 flex-col gap-0.5">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span dir="ltr" className={cn('truncate text-sm font-semibold tabular-nums', tone)}>
        {value}
      </span>
    </div>
  );
}

/** The live figures of the connection; a page asset of its own, loaded when first shown. */
export default function ConnectionStats({ traffic }: { traffic?: ServiceTraffic | null }) {
  const { t } = useI18n();
  const format = useFormatters();
  const { stats, address, trafficHistory, trafficRate } = useConnection();
  const rtt = finite(stats?.estimatedRtt) ? stats.estimatedRtt : null;
  const loss = finite(stats?.estimatedLoss) ? stats.estimatedLoss : null;
  const limited = isLimited(traffic);
  const usedOnly = traffic && !traffic.unlimited && !limited;

  return (
    <ChartContainer config={trafficSeries} className="grid gap-3 md:grid-cols-[1fr_auto]">
      <section data-testid="connection-stats" className="flex flex-col gap-3 rounded-xl border border-border bg-card p-4">
        <div className="grid grid-cols-3 gap-3">
          <Cell label={t('home.rtt')} value={format.ms(rtt)} tone={rtt !== null && rtt > 250 ? 'text-amber-500' : undefined} />
          <Cell
            label={t('home.loss')}
            value={format.percent(loss)}
            tone={loss !== null && loss > 0.05 ? 'text-destructive' : undefined}
          />
          <Cell label={t('home.localIp')} value={address ?? '—'} />
          {usedOnly && <Cell label={t('stats.used')} value={format.bytes(traffic.used_bytes)} />}
        </div>
        <TrafficChart history={trafficHistory} rate={trafficRate} />
      </section>
      {limited && (
        <section className="flex items-center justify-center rounded-xl border border-border bg-card p-4">
          <QuotaRing used={traffic.used_bytes} total={traffic.total_bytes} />
        </section>
      )}
    </ChartContainer>
  );
}
