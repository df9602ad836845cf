import { CheckIcon, StarIcon } from 'lucide-react';
import { AppIcon } from '../components/AppIcon';
import { useI18n } from '../i18n';
import type { CatalogApp } from './catalog';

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
      <AppIcon src={app.icon} name={app.name} className="size-8 rounded-md object-cover" />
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
