import { TriangleAlertIcon, WrenchIcon } from 'lucide-react';
import { useInitQuery } from '../api';
import { BrandConfig } from '../brand/brand';
import { Button, OwnDirection } from '../components/ui';
import { useI18n } from '../i18n';
import { serviceNotice } from './init-answer';
import { openExternal, resolveWebLink } from '../shell/web-links';

/** Maintenance and required-update notice from the service's "/init" answer. */
export function ServiceNoticeBanner() {
  const { t } = useI18n();
  const init = useInitQuery();
  if (init.status !== 'success') return null;
  const notice = serviceNotice(init.data);
  if (!notice.maintenance && !notice.updateRequired) return null;

  const Icon = notice.maintenance ? WrenchIcon : TriangleAlertIcon;
  const message = notice.maintenance
    ? (notice.maintenanceMessage ?? t('init.maintenance'))
    : t('init.updateRequired', { app: BrandConfig.shortName });
  // The service's own message may be in either language; the page's texts are in the page's.
  const fromService = notice.maintenance && notice.maintenanceMessage !== undefined;
  const download = notice.updateRequired ? resolveWebLink(notice.downloadAddress) : null;

  return (
    <div
      role="status"
      data-testid="service-notice"
      className="flex items-center gap-3 border-b border-amber-500 bg-amber-400 px-4 py-2 text-sm text-black"
    >
      <Icon aria-hidden="true" className="size-4 shrink-0" />
      {fromService ? (
        <OwnDirection as="p" className="min-w-0 flex-1" text={message} />
      ) : (
        <p className="min-w-0 flex-1">{message}</p>
      )}
      {download && (
        <Button size="xs" variant="outline" onClick={() => openExternal(download)}>
          {t('init.update')}
        </Button>
      )}
    </div>
  );
}
