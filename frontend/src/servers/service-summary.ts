import { daysLeft, type Formatters, type I18n } from '../i18n';
import type { Service } from '../routes';

type Texts = Pick<I18n, 't' | 'n'>;

/** The line beside a service's title on the servers screen: its state, or days and traffic left. */
export function serviceSummary(service: Service, { t, n }: Texts, format: Pick<Formatters, 'bytes'>, now = Date.now()): string {
  if (service.status === 'expired') return t('home.expired');
  if (service.status !== 'active') return t('home.pending');
  const parts: string[] = [];
  if (service.expires_at) parts.push(t('home.daysLeft', { days: n(daysLeft(service.expires_at, now)) }));
  const traffic = service.traffic;
  if (traffic) {
    if (traffic.unlimited) parts.push(t('home.trafficUnlimited'));
    else if (traffic.remaining_bytes != null) parts.push(format.bytes(traffic.remaining_bytes));
    else parts.push(t('home.trafficUsedOnly', { used: format.bytes(traffic.used_bytes) }));
  }
  return parts.join(' · ');
}
