import { isLimited, type Service } from '../routes';
import { daysLeft, type Formatters, type I18n } from '../i18n';

type Texts = Pick<I18n, 't' | 'n'>;

/** Days left (an active service with an end date) and, for limited traffic, " · " and the traffic; null when neither. */
export function serviceLine(service: Service, { t, n }: Texts, { bytes }: Pick<Formatters, 'bytes'>, now = Date.now()): string | null {
  const days = service.status === 'active' && service.expires_at ? t('home.daysLeft', { days: n(daysLeft(service.expires_at, now)) }) : '';
  const traffic = service.traffic;
  if (!traffic || traffic.unlimited) return days || null;
  const used = bytes(traffic.used_bytes);
  const usage = isLimited(traffic) ? t('home.trafficUsed', { used, total: bytes(traffic.total_bytes) }) : t('home.trafficUsedOnly', { used });
  return `${days} · ${usage}`;
}

/** The service's state as a badge: filled while active, outlined otherwise; an unknown state is shown as it came. */
export function statusBadge(service: Service, { t }: Pick<I18n, 't'>): { text: string; filled: boolean } {
  switch (service.status) {
    case 'active':
      return { text: t('home.connected'), filled: true };
    case 'expired':
      return { text: t('home.expired'), filled: false };
    case 'pending':
      return { text: t('home.pending'), filled: false };
    default:
      return { text: String(service.status ?? ''), filled: false };
  }
}

/** A renewal is pressing when the service is not active or is about to run out. */
export const renewalPressing = (service: Service): boolean => service.status !== 'active' || service.renewal?.near_expiry === true;
