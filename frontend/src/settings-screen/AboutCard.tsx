import { ExternalLinkIcon, LogOutIcon, RefreshCwIcon } from 'lucide-react';
import { appVersion } from '../app-version';
import { useAuth } from '../auth';
import { BrandConfig } from '../brand/brand';
import { Badge, Button, Separator, Spinner, cn } from '../components/ui';
import { useI18n } from '../i18n';
import { openExternal } from '../shell/web-links';
import { leftToRight, useUpdate } from '../update';
import { SettingsCard } from './SettingsCard';
import { updateStatusKey } from './update-status';

/** The version, the brand's links, the update check and sign-out. */
export function AboutCard() {
  const { t } = useI18n();
  const { signOut } = useAuth();
  const { configured, phase, version, lastCheck, check } = useUpdate();
  const statusKey = updateStatusKey(configured, phase, lastCheck);
  const checking = phase === 'checking';

  return (
    <SettingsCard title={t('settings.about')} testId="settings-about">
      <div className="flex flex-wrap items-center gap-2">
        <Badge variant="secondary" data-testid="app-version">
          {t('settings.version', { version: leftToRight(appVersion) })}
        </Badge>
        <Button size="sm" variant="ghost" onClick={() => openExternal(BrandConfig.links.website)}>
          <ExternalLinkIcon aria-hidden="true" />
          {t('settings.website')}
        </Button>
        <Button size="sm" variant="ghost" onClick={() => openExternal(BrandConfig.links.support)}>
          <ExternalLinkIcon aria-hidden="true" />
          {t('settings.support')}
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <Button
          size="sm"
          variant="outline"
          data-testid="update-check"
          disabled={!configured || checking || phase === 'downloading'}
          onClick={() => void check()}
        >
          {checking ? <Spinner /> : <RefreshCwIcon aria-hidden="true" />}
          {t('update.check')}
        </Button>
        {statusKey && (
          <span
            role="status"
            data-testid="update-status"
            className={cn('text-sm', statusKey === 'update.checkFailed' ? 'text-destructive' : 'text-muted-foreground')}
          >
            {t(statusKey, { version: leftToRight(version ?? '') })}
          </span>
        )}
      </div>
      <Separator />
      <div>
        <Button size="sm" variant="ghost" data-testid="settings-sign-out" onClick={() => void signOut()}>
          <LogOutIcon aria-hidden="true" />
          {t('settings.signOut')}
        </Button>
      </div>
    </SettingsCard>
  );
}
