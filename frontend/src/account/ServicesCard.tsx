import { GiftIcon, ShoppingCartIcon, SparklesIcon } from 'lucide-react';
import { useInitQuery, useServicesQuery, useTestConfigQuery } from '../api';
import { Button, Spinner } from '../components/ui';
import { buyLink } from '../routes';
import { useI18n } from '../i18n';
import { openExternal } from '../shell/web-links';
import type { Service } from '../routes';
import { freeTestAvailable } from './free-test';
import { useOfferCount } from './offer-count';
import { ServiceRow } from './ServiceRow';

export interface ServicesCardProps {
  enabled: boolean;
  onOffers(): void;
  onFreeTest(): void;
}

/** Every service on the account, with the ways to get more: offers, a free test, the plans. */
export function ServicesCard({ enabled, onOffers, onFreeTest }: ServicesCardProps) {
  const { t } = useI18n();
  const services = useServicesQuery(enabled);
  const testConfig = useTestConfigQuery(enabled);
  const { count } = useOfferCount(enabled);
  const init = useInitQuery();
  const buy = buyLink(init.data);
  const list = Array.isArray(services.data) ? (services.data as Service[]) : undefined;

  let body;
  if (services.isPending) body = <Spinner className="mx-auto size-6" />;
  else if (!list || list.length === 0) body = <p className="text-sm text-muted-foreground">{t('home.noService')}</p>;
  else {
    body = (
      <ul className="divide-y divide-border">
        {list.map((service) => (
          <ServiceRow key={String(service.id)} service={service} />
        ))}
      </ul>
    );
  }

  return (
    <section data-testid="services-card" className="flex flex-col gap-2 rounded-xl border border-border bg-card p-4">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="flex-1 text-base font-semibold">{t('account.services')}</h2>
        {count > 0 && (
          <Button size="sm" variant="secondary" data-testid="account-offers" onClick={onOffers}>
            <GiftIcon aria-hidden="true" />
            {t('offers.cta')}
          </Button>
        )}
        {freeTestAvailable(testConfig.data) && (
          <Button size="sm" variant="secondary" data-testid="account-free-test" onClick={onFreeTest}>
            <SparklesIcon aria-hidden="true" />
            {t('test.cta')}
          </Button>
        )}
        <Button size="sm" variant="outline" disabled={!buy} onClick={() => buy && openExternal(buy)}>
          <ShoppingCartIcon aria-hidden="true" />
          {t('home.buy')}
        </Button>
      </div>
      {body}
    </section>
  );
}
