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
        <Button size="sm" variant="outline" data-testid="open-log" onClick={() => commandClient.openLog().catch(ignore)}>
          <FileTextIcon aria-hidden="true" />
          {t('settings.openLog')}
        </Button>
        <Button size="sm" variant="outline" data-testid="reveal-log" onClick={() => commandClient.revealLog().catch(ignore)}>
          <FolderOpenIcon aria-hidden="true" />
          {t('settings.revealLog')}
        </Button>
      </div>
      {path && (
        <MachineText className="font-mono text-xs text-muted-foreground" data-testid="log-path">
          {path}
        </MachineText>
      )}
    </SettingsCard>
  );
}
