import { DownloadIcon, XIcon } from 'lucide-react';
import { Button, Spinner, cn } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import { leftToRight } from './left-to-right';
import { useUpdate } from './UpdateProvider';
import { downloadedShare } from './update-state';

const strip = 'flex items-center gap-3 border-b px-4 py-2 text-sm';

/** The update notice above the content: an offer, a running download or a failed install. */
export function UpdateBanner() {
  const { t } = useI18n();
  const format = useFormatters();
  const { phase, version, error, progress, installAndRelaunch, dismiss } = useUpdate();

  if (phase === 'downloading') {
    const share = downloadedShare(progress);
    return (
      <div role="status" data-testid="update-banner" data-phase={phase} className={cn(strip, 'bg-muted')}>
        <Spinner className="shrink-0" />
        <p className="min-w-0 flex-1">{t('update.downloading')}</p>
        <span dir="ltr" data-testid="update-progress" className="tabular-nums text-muted-foreground">
          {share === null ? format.bytes(progress.downloaded) : format.percent(share / 100)}
        </span>
      </div>
    );
  }

  if (phase === 'error') {
    return (
      <div role="alert" data-testid="update-banner" data-phase={phase} className={cn(strip, 'bg-card')}>
        <p className="flex min-w-0 flex-1 flex-wrap items-baseline gap-x-2">
          <span className="font-medium text-destructive">{t('update.failed')}</span>
          {error && (
            <bdi dir="ltr" data-testid="update-error" className="min-w-0 break-all text-muted-foreground">
              {error}
            </bdi>
          )}
        </p>
        <Button size="icon-xs" variant="ghost" aria-label={t('common.close')} title={t('common.close')} onClick={dismiss}>
          <XIcon aria-hidden="true" />
        </Button>
      </div>
    );
  }

  if (phase === 'available') {
    return (
      <div
        role="status"
        data-testid="update-banner"
        data-phase={phase}
        className={cn(strip, 'border-transparent bg-primary text-primary-foreground')}
      >
        <DownloadIcon aria-hidden="true" className="size-4 shrink-0" />
        <p className="min-w-0 flex-1">{t('update.available', { version: leftToRight(version ?? '') })}</p>
        <Button
          size="xs"
          data-testid="update-install"
          className="bg-primary-foreground text-primary hover:opacity-90"
          onClick={() => void installAndRelaunch()}>
          {t('update.install')}
        </Button>
        <Button size="xs" variant="ghost" className="hover:bg-black/10 hover:text-primary-foreground" onClick={dismiss}>
          {t('update.later')}
        </Button>
      </div>
    );
  }

  return null;
}
