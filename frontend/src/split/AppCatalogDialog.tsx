import { useMemo } from 'react';
import { useSplitTunnelCatalogQuery } from '../api';
import { Spinner, OwnDirection } from '../components/ui';
import { useI18n } from '../i18n';
import { isAdded, listedNames, readCatalog, searchCatalog, type CatalogCategory } from './catalog';
import { CatalogAppButton } from './CatalogAppButton';
import { SearchDialog } from './SearchDialog';

export interface AppCatalogDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The current app list. */
  selected: readonly string[];
  /** Called with an app's executable names; the dialog stays open for the next. */
  onAdd(processNames: string[]): void;
}

/** The provider's catalog of popular apps, by category, searchable by name. */
export function AppCatalogDialog({ open, onOpenChange, selected, onAdd }: AppCatalogDialogProps) {
  const { t } = useI18n();
  const catalog = useSplitTunnelCatalogQuery(open);
  const categories = useMemo(() => readCatalog(catalog.data?.categories), [catalog.data]);
  const listed = useMemo(() => listedNames(selected), [selected]);

  const section = (category: CatalogCategory) => (
    <section key={category.id} data-testid="catalog-category" className="flex flex-col gap-2 py-2">
      <OwnDirection as="h3" className="text-sm font-semibold text-muted-foreground" text={category.name} />
      <div className="grid grid-cols-2 gap-2 lg:grid-cols-3 xl:grid-cols-4">
        {category.apps.map((app) => (
          <CatalogAppButton key={app.id} app={app} added={isAdded(app, listed)} onAdd={() => onAdd(app.processNames)} />
        ))}
      </div>
    </section>
  );

  function list(search: string) {
    if (catalog.isPending) return <Spinner className="mx-auto my-6 block size-6" />;
    if (catalog.isError) return <p className="py-6 text-center text-sm text-destructive">{t('split.presetFailed')}</p>;
    const shown = searchCatalog(categories, search);
    if (shown.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">{t('split.presetEmpty')}</p>;
    return shown.map(section);
  }

  return (
    <SearchDialog
      open={open}
      onOpenChange={onOpenChange}
      testId="app-catalog-dialog"
      title={t('split.presetTitle')}
      description={t('split.presetSubtitle')}
      className="sm:max-w-2xl lg:max-w-3xl xl:max-w-4xl"
    >
      {list}
    </SearchDialog>
  );
}
