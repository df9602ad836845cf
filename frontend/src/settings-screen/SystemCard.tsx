import { useI18n } from '../i18n';
import { useSettings } from '../settings';
import { SwitchField } from './fields';
import { SettingsCard } from './SettingsCard';

export function SystemCard() {
  const { t } = useI18n();
  const { settings, update } = useSettings();
  return (
    <SettingsCard title={t('settings.system')} testId="settings-system">
      <SwitchField
        label={t('settings.minimizeToTray')}
        hint={t('settings.minimizeToTrayHint')}
        checked={settings.minimizeToTray}
        onChange={(minimizeToTray) => update({ minimizeToTray })}
        testId="minimize-to-tray"
      />
    </SettingsCard>
  );
}
