import { LockIcon } from 'lucide-react';
import { PageHeader } from '../components/ui';
import { useConnection } from '../connection';
import { useI18n } from '../i18n';
import { useSettings } from '../settings';
import { AppsCard } from './AppsCard';
import { DestinationsCard } from './DestinationsCard';
import { ModeCard } from './ModeCard';

/**
 * The view "split": which applications use the tunnel and which destinations
 * never enter it. Every change is stored at once and applies on the next
 * connect; while a connection is up, nothing can be changed.
 */
export function SplitTunnelScreen() {
  const { t } = useI18n();
  const { settings, updateSplit } = useSettings();
  const locked = useConnection().status === 'connected';
  const { mode, apps, excludedIps } = settings.split;

  return (
    <div data-testid="split-screen" className="mx-auto flex w-full max-w-3xl flex-col gap-4 p-6">
      <PageHeader className="mb-2" title={t('split.title')} subtitle={t('split.subtitle')} />
      {locked && (
        <div
          role="status"
          data-testid="split-locked"
          className="flex items-center gap-3 rounded-xl border border-amber-500 bg-amber-400 px-4 py-3 text-sm text-black"
        >
          <LockIcon aria-hidden="true" className="size-4 shrink-0" />
          <p>{t('split.lockedWhileConnected')}</p>
        </div>
      )}
      <ModeCard mode={mode} disabled={locked} onChoose={(next) => updateSplit({ mode: next })} />
      {/* The list is only hidden in the mode "all": it comes back with the other modes. */}
      {mode !== 'all' && <AppsCard apps={apps} disabled={locked} onChange={(next) => updateSplit({ apps: next })} />}
      <DestinationsCard entries={excludedIps} disabled={locked} onChange={(next) => updateSplit({ excludedIps: next })} />
    </div>
  );
}
