import { AppWindowIcon, RefreshCwIcon } from 'lucide-react';
import { AppIcon } from '../components/AppIcon';
import { Button, Spinner, OwnDirection } from '../components/ui';
import type { ProcessEntry } from '../generated/commands';
import { useI18n } from '../i18n';
import { processEntry, searchProcesses } from './processes';
import { SearchDialog } from './SearchDialog';
import { useRunningProcesses } from './useRunningProcesses';

export interface RunningAppsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onPick(entry: string): void;
}

function ProcessRow({ process, onChoose }: { process: ProcessEntry; onChoose(): void }) {
  return (
    <button
      type="button"
      data-testid="running-app"
      onClick={onChoose}
      className="flex w-full items-center gap-3 rounded-lg px-2 py-1.5 text-start transition-colors hover:bg-accent"
    >
      <AppIcon
        src={process.icon}
        name={process.name}
        className="size-8 rounded-md"
        absent={<AppWindowIcon aria-hidden="true" data-testid="generic-app-icon" className="size-8 shrink-0 p-1 text-muted-foreground" />}
      />
      <span className="flex min-w-0 flex-col">
        <OwnDirection className="truncate text-sm font-medium" text={process.name} />
        {process.path && (
          <span title={process.path} className="truncate font-mono text-xs text-muted-foreground">
            {process.path}
          </span>
        )}
      </span>
    </button>
  );
}

/** The running processes, searchable; choosing one adds its executable and closes the dialog. */
export function RunningAppsDialog({ open, onOpenChange, onPick }: RunningAppsDialogProps) {
  const { t } = useI18n();
  const { processes, loading, refresh } = useRunningProcesses(open);

  function list(search: string) {
    if (processes === null) return <Spinner className="mx-auto my-6 block size-6" />;
    const shown = searchProcesses(processes, search);
    if (shown.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">{t('split.noProcesses')}</p>;
    return (
      // Names and paths read left to right in every language.
      <div dir="ltr" className="flex flex-col">
        {shown.map((process) => (
          <ProcessRow
            key={`${process.pid}:${process.path ?? process.name}`}
            process={process}
            onChoose={() => {
              onPick(processEntry(process));
              onOpenChange(false);
            }}
          />
        ))}
      </div>
    );
  }

  return (
    <SearchDialog
      open={open}
      onOpenChange={onOpenChange}
      testId="running-apps-dialog"
      title={t('split.runningTitle')}
      description={t('split.runningSubtitle')}
      action={
        <Button variant="outline" size="sm" data-testid="running-apps-refresh" disabled={loading} onClick={refresh}>
          {loading ? <Spinner /> : <RefreshCwIcon aria-hidden="true" />}
          {t('common.refresh')}
        </Button>
      }
    >
      {list}
    </SearchDialog>
  );
}
