import type { Formatters, I18n } from '../i18n';
import { daysLeft } from '../i18n';
import { isLimited, type Service } from '../routes';

type Texts = Pick<I18n, 't' | 'n'>;

/** The plan's name: the type of an active plan, else a word for its state. */
export function planName(service: Service | null | undefined, { t }: Texts): string | null {
  if (!service) return null;
  if (service.status === 'active') return service.type_label || service.title;
  return t(service.status === 'expired' ? 'home.expired' : 'home.pending');
}

/** Traffic and days left, those present joined with " – ". */
export function planDetail(service: Service | null | undefined, { t, n }: Texts, format: Pick<Formatters, 'bytes'>, now = Date.now()): string {
  if (!service) return '';
  const parts: string[] = [];
  const traffic = service.traffic;
  if (traffic) {
    const used = format.bytes(traffic.used_bytes);
    if (traffic.unlimited) parts.push(t('home.trafficUnlimited'));
    else if (isLimited(traffic)) {
      parts.push(t('home.trafficUsed', { used, total: format.bytes(traffic.total_bytes) }));
    } else parts.push(t('home.trafficUsedOnly', { used }));
  }
  if (service.expires_at) parts.push(t('home.daysLeft', { days: n(daysLeft(service.expires_at, now)) }));
  return parts.join(' – ');
}
