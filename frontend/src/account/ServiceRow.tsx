import { RefreshCwIcon } from 'lucide-react';
import { Badge, Button, OwnDirection } from '../components/ui';
import { renewLink } from '../routes';
import { useFormatters, useI18n } from '../i18n';
import { openExternal } from '../shell/web-links';
import type { Service } from '../routes';
import { renewalPressing, serviceLine, statusBadge } from './service-row';

/** One service of the account: title, days and traffic, state, and its renewal link. */
export function ServiceRow({ service }: { service: Service }) {
  const i18n = useI18n();
  const format = useFormatters();
  const line = serviceLine(service, i18n, format);
  const badge = statusBadge(service, i18n);
  const renew = renewLink(service);
  return (
    <li data-testid="account-service" data-service={String(service.id)} className="flex items-center gap-3 py-3">
      <div className="min-w-0 flex-1">
        <OwnDirection as="p" data-testid="account-service-title" className="truncate text-sm font-semibold" text={service.title} />
        {line && (
          <p data-testid="account-service-line" className="truncate text-xs text-muted-foreground">
            {line}
          </p>
        )}
      </div>
      <Badge data-testid="account-service-status" variant={badge.filled ? 'default' : 'outline'}>
        {badge.text}
      </Badge>
      {renew && (
        <Button size="sm" variant={renewalPressing(service) ? 'default' : 'outline'} onClick={() => openExternal(renew)}>
          <RefreshCwIcon aria-hidden="true" />
          {i18n.t('home.renew')}
        </Button>
      )}
    </li>
  );
}
