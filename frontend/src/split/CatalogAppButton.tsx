import { CheckIcon, StarIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useI18n } from '../i18n';
import type { CatalogApp } from './catalog';

/** The app's icon, or the first letter of its name in a small box when it has none or the icon fails. */
function AppIcon({ app }: { app: CatalogApp }) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [app.icon]);
  if (app.icon && !failed) {
    return <img src={app.icon} alt="" data-app-icon="" onError={() => setFailed(true)} className="size-8 shrink-0 rounded-md object-cover" />;
  }
  return (
    <span
      aria-hidden="true"
      data-letter-box=""
      className="flex size-8 shrink-0 items-center justify-center rounded-md bg-muted text-sm font-semibold text-muted-foreground"
    >
      {Array.from(app.name.trim())[0] ?? ''}
    </span>
  );
}

export interface CatalogAppButtonProps {
  app: CatalogApp;
  added: boolean;
  onAdd(): void;
}

/** One app of the catalog: pressing it adds its executable names; added and nameless apps are inert. */
export function CatalogAppButton({ app, added, onAdd }: CatalogAppButtonProps) {
  const { t } = useI18n();
  const named = app.processNames.length > 0;
  return (
    // Not the kit's button: a disabled one of those takes no pointer, and the tooltip says why it is disabled.
    <button
      type="button"
      data-testid="catalog-app"
      data-app={app.id}
      title={named ? app.processNames.join(', ') : t('split.presetNoProcesses')}
      disabled={added || !named}
      onClick={onAdd}
      className="flex min-w-0 items-center gap-2 rounded-lg border border-border bg-background p-2 text-start transition-colors hover:bg-accent disabled:cursor-not-allowed disabled:opacity-60 disabled:hover:bg-background"
    >
      <AppIcon app={app} />
      {/* Its own direction, so a long name is cut at its end; aligned as the page is. */}
      <span dir="auto" className="min-w-0 flex-1 truncate text-sm font-medium ltr:text-left rtl:text-right">
        {app.name}
      </span>
      {added ? (
        <CheckIcon role="img" aria-label={t('split.presetAdded')} className="size-4 shrink-0 text-green-600" />
      ) : (
        app.popular && <StarIcon role="img" aria-label={t('split.presetPopular')} className="size-4 shrink-0 fill-amber-400 text-amber-500" />
      )}
    </button>
  );
}
