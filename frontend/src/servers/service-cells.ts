import { isLimited, usedFraction, type Service } from '../routes';
import { daysLeft, type Formatters, type I18n } from '../i18n';

export interface ServiceCell {
  label: string;
  value: string;
  hint: string | null;
  /** Sizes joined by " / " keep their order in right-to-left text. */
  leftToRight?: boolean;
}

export interface UsageBar {
  /** Whole percent, 0 to 100. */
  width: number;
  critical: boolean;
}

type Texts = Pick<I18n, 't' | 'n' | 'd'>;

/** The bar under a limited plan: the used share, critical from 90 %. None for unlimited or unknown totals. */
export function usageBar(service: Service): UsageBar | null {
  const traffic = service.traffic;
  if (!isLimited(traffic)) return null;
  const fraction = usedFraction(traffic.used_bytes, traffic.total_bytes);
  return { width: Math.round(fraction * 100), critical: fraction >= 0.9 };
}

/** Plan, days left and traffic of a service in the service picker. */
export function serviceCells(service: Service, { t, n, d }: Texts, format: Pick<Formatters, 'bytes'>, now = Date.now()): ServiceCell[] {
  const { traffic, expires_at: expires } = service;
  const plan: ServiceCell = {
    label: t('stats.plan'),
    value: service.type_label || service.title,
    hint: service.type_label ? service.title : null,
  };
  const days: ServiceCell = {
    label: t('stats.daysLeftLabel'),
    value: expires ? n(daysLeft(expires, now)) : t('common.unknown'),
    hint: expires ? d(expires) : null,
  };
  const remaining = traffic?.remaining_bytes != null;
  const bar = usageBar(service);
  let value = t('common.unknown');
  if (traffic?.unlimited) value = t('stats.unlimited');
  else if (remaining) value = format.bytes(traffic?.remaining_bytes);
  else if (traffic) value = format.bytes(traffic.used_bytes);
  const usage: ServiceCell = {
    label: t(remaining ? 'stats.remaining' : 'stats.used'),
    value,
    hint: bar && traffic ? `${format.bytes(traffic.used_bytes)} / ${format.bytes(traffic.total_bytes)}` : null,
    leftToRight: true,
  };
  return [plan, days, usage];
}
