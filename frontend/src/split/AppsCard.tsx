import { AppWindowIcon, FileIcon, FolderOpenIcon, SparklesIcon, type LucideIcon } from 'lucide-react';
import { useRef, useState } from 'react';
import { ErrorLine } from '../auth/ErrorLine';
import { Button } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import { pickFile, pickFolder } from '../shell/file-dialog';
import { AppCatalogDialog } from './AppCatalogDialog';
import { addApps, removeEntry } from './app-entries';
import { EntryList } from './EntryList';
import { RunningAppsDialog } from './RunningAppsDialog';
import { SplitCard } from './SplitCard';

const executables = [{ name: 'Executable', extensions: ['exe'] }];

interface AddButtonProps {
  icon: LucideIcon;
  label: string;
  testId: string;
  disabled: boolean;
  onClick(): void;
}

function AddButton({ icon: Icon, label, testId, disabled, onClick }: AddButtonProps) {
  return (
    <Button variant="outline" size="sm" data-testid={testId} disabled={disabled} onClick={onClick}>
      <Icon aria-hidden="true" />
      {label}
    </Button>
  );
}

export interface AppsCardProps {
  apps: readonly string[];
  disabled: boolean;
  onChange(apps: string[]): void;
}

/** The applications the mode applies to, and the four ways to add one. */
export function AppsCard({ apps, disabled, onChange }: AppsCardProps) {
  const { t } = useI18n();
  const [error, setError] = useState<MessageKey | null>(null);
  const [dialog, setDialog] = useState<'catalog' | 'running' | null>(null);
  // A file dialog answers later: by then the list may have grown or the screen may be locked.
  const latest = useRef({ apps, disabled });
  latest.current = { apps, disabled };

  function add(candidates: readonly string[]) {
    if (latest.current.disabled) return;
    const outcome = addApps(latest.current.apps, candidates);
    if ('error' in outcome) {
      setError(outcome.error);
      return;
    }
    setError(null);
    latest.current = { ...latest.current, apps: outcome.apps };
    onChange(outcome.apps);
  }

  function addPicked(pick: () => Promise<string | null>) {
    // A dialog that could not open changes nothing, like a cancelled one.
    pick().then((path) => path !== null && add([path]), () => {});
  }

  return (
    <SplitCard data-testid="split-apps">
      <h2 className="text-sm font-semibold">{t('split.apps')}</h2>
      <div className="grid grid-cols-2 gap-2 [&>button]:justify-start">
        <AddButton icon={SparklesIcon} label={t('split.addPreset')} testId="split-add-preset" disabled={disabled} onClick={() => setDialog('catalog')} />
        <AddButton icon={AppWindowIcon} label={t('split.addRunning')} testId="split-add-running" disabled={disabled} onClick={() => setDialog('running')} />
        <AddButton icon={FileIcon} label={t('split.addExecutable')} testId="split-add-executable" disabled={disabled} onClick={() => addPicked(() => pickFile(executables))} />
        <AddButton icon={FolderOpenIcon} label={t('split.addFolder')} testId="split-add-folder" disabled={disabled} onClick={() => addPicked(() => pickFolder())} />
      </div>
      <div data-testid="split-apps-error">
        <ErrorLine text={error && t(error)} />
      </div>
      {apps.length > 0 ? (
        <EntryList entries={apps} disabled={disabled} onRemove={(entry) => onChange(removeEntry(apps, entry))} />
      ) : (
        <p className="text-sm text-muted-foreground">{t('split.empty')}</p>
      )}
      <p className="text-xs text-muted-foreground">{t('split.folderNote')}</p>
      <AppCatalogDialog
        open={dialog === 'catalog'}
        onOpenChange={(open) => setDialog(open ? 'catalog' : null)}
        selected={apps}
        onAdd={add}
      />
      <RunningAppsDialog
        open={dialog === 'running'}
        onOpenChange={(open) => setDialog(open ? 'running' : null)}
        onPick={(entry) => add([entry])}
      />
    </SplitCard>
  );
}
