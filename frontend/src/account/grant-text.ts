import type { Formatters, I18n } from '../i18n';
import { counts } from './records';

export type GrantTexts = Pick<I18n, 't' | 'n'> & Pick<Formatters, 'bytes'>;

/** The figures a reward is described by; a campaign has only `granted_gb` and `days`. */
export interface GrantValues {
  granted_days?: unknown;
  granted_gb?: unknown;
  service_days?: unknown;
  days?: unknown;
}

const gib = 1024 ** 3;

/** What claiming a reward gives, in a line; null when the figures say nothing. */
export function grantText(reward: unknown, values: GrantValues, { t, n, bytes }: GrantTexts): string | null {
  const { granted_days, granted_gb, service_days, days } = values;
  switch (reward) {
    case 'GIFT_DAYS':
      return counts(granted_days) ? t('offers.giftDays', { days: n(granted_days) }) : null;
    case 'BUY_TRAFFIC':
      return counts(granted_gb) ? t('offers.grantTraffic', { size: bytes(granted_gb * gib) }) : null;
    case 'MIGRATE_SERVICE':
      return counts(service_days) ? t('offers.grantMigrate', { days: n(service_days) }) : null;
    case 'CONVERT_CASH':
      return t('offers.grantCash');
    default:
      // A trial, and whatever reward this program does not know: a service of that size and length.
      return counts(granted_gb) && counts(days) ? t('offers.grantTrial', { size: bytes(granted_gb * gib), days: n(days) }) : null;
  }
}
