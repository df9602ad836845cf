import { AppWindowIcon, LockIcon, ShieldHalfIcon } from 'lucide-react';
import { useMemo } from 'react';
import { useSplitTunnelCatalogQuery } from '../api';
import { AppIcon } from '../components/AppIcon';
import { Button } from '../components/ui';
import { useI18n } from '../i18n';
import { useNavigation } from '../navigation';
import { useSettings } from '../settings';
import { catalogIndex, shownIcons, splitApps, splitSummaryKey } from './split-apps';

export function SplitSummaryCard({ locked }: { locked: boolean }) {
  const { t, n } = useI18n();
  const { go } = useNavigation();
  const { split } = useSettings().settings;
  const catalog = useSplitTunnelCatalogQuery(split.apps.length > 0);
  const categories = catalog.data?.categories;
  const apps = useMemo(() => splitApps(split.apps, catalogIndex(categories)), [split.apps, categories]);
  const withIcons = split.mode !== 'all' && apps.length > 0;
  const others = apps.length - shownIcons;

  return (
    <section data-testid="split-summary" className="flex items-center gap-3 rounded-xl border border-border bg-card p-4">
      <ShieldHalfIcon aria-hidden="true" className="size-6 shrink-0 text-primary" />
      <div className="min-w-0 flex-1">
        <h3 className="text-sm font-semibold">{t('home.appsTitle')}</h3>
        <p className="truncate text-xs text-muted-foreground">{t(splitSummaryKey(split))}</p>
      </div>
      {withIcons && (
        <div className="flex items-center -space-x-2 rtl:space-x-reverse" data-testid="split-icons">
          {apps.slice(0, shownIcons).map((app, i) => (
            <span
              key={`${i}:${app.tooltip}`}
              title={app.tooltip}
              className="flex size-7 items-center justify-center overflow-hidden rounded-full border-2 border-card bg-muted"
            >
              <AppIcon
                src={app.icon}
                name={app.label}
                className="size-full object-cover"
                absent={<AppWindowIcon aria-hidden="true" className="size-4 text-muted-foreground" />}
              />
            </span>
          ))}
          {others > 0 && (
            <span dir="ltr" className="flex h-7 min-w-7 items-center justify-center rounded-full border-2 border-card bg-secondary px-1 text-xs font-medium">
              +{n(others)}
            </span>
          )}
        </div>
      )}
      {locked ? (
        <Button variant="outline" size="sm" disabled>
          <LockIcon aria-hidden="true" />
          {t('home.appsLocked')}
        </Button>
      ) : (
        <Button variant="outline" size="sm" onClick={() => go('split')}>
          {t('home.appsManage')}
        </Button>
      )}
    </section>
  );
}
