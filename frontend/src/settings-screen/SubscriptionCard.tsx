import { useI18n } from '../i18n';
import { useSettings, type XrayMode } from '../settings';
import { CoreStatusPanel } from './CoreStatusPanel';
import { SelectField } from './fields';
import { SettingsCard } from './SettingsCard';

const modes: readonly XrayMode[] = ['tun', 'proxy'];

/** Subscription routes: the Xray core's state and how it captures traffic. */
export function SubscriptionCard() {
  const { t } = useI18n();
  const { settings, update } = useSettings();
  return (
    <SettingsCard
      title={t('settings.subscription')}
      description={t('settings.subscriptionDescription')}
      testId="settings-subscription"
    >
      <CoreStatusPanel />
      <SelectField<XrayMode>
        label={t('settings.xrayMode')}
        value={settings.xrayMode}
        choices={modes.map((mode) => ({ value: mode, label: t(`settings.xrayMode.${mode}`) }))}
        onChange={(xrayMode) => update({ xrayMode })}
        hint={t(`settings.xrayMode.${settings.xrayMode}Hint`)}
        testId="xray-mode-select"
      />
    </SettingsCard>
  );
}
