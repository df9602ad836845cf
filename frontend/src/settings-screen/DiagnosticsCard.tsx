import { FileTextIcon, FolderOpenIcon } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Button } from '../components/ui';
import { commandClient } from '../generated/commands';
import { useI18n } from '../i18n';
import { MachineText } from './Note';
import { SettingsCard } from './SettingsCard';

const ignore = () => {};

/** The log file: open it, show it in the file manager, and where it lies. */
export function DiagnosticsCard() {
  const { t } = useI18n();
  const [path, setPath] = useState<string | null>(null);
  const [openFailed, setOpenFailed] = useState(false);

  // The desktop may have no program for the file or no file manager: say so rather than nothing.
  const open = (opening: () => Promise<unknown>) => {
    setOpenFailed(false);
    opening().catch(() => setOpenFailed(true));
  };

  useEffect(() => {
    let shown = true;
    commandClient.logFilePath().then((answer) => shown && setPath(answer), ignore);
    return () => {
      shown = false;
    };
  }, []);

  return (
    <SettingsCard title={t('settings.diagnostics')} testId="settings-diagnostics">
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="outline" data-testid="open-log" onClick={() => open(commandClient.openLog)}>
          <FileTextIcon aria-hidden="true" />
          {t('settings.openLog')}
        </Button>
        <Button size="sm" variant="outline" data-testid="reveal-log" onClick={() => open(commandClient.revealLog)}>
          <FolderOpenIcon aria-hidden="true" />
          {t('settings.revealLog')}
        </Button>
      </div>
      {openFailed && (
        <p role="alert" data-testid="log-open-failed" className="text-sm text-destructive">
          {t('settings.logOpenFailed')}
        </p>
      )}
      {path && (
        <MachineText className="font-mono text-xs text-muted-foreground" data-testid="log-path">
          {path}
        </MachineText>
      )}
    </SettingsCard>
  );
}
