import { Separator } from '../components/ui';
import { useI18n } from '../i18n';
import { useSettings, type TunnelMode } from '../settings';
import { DriverPanel } from './DriverPanel';
import { FieldRow, SelectField, SwitchField } from './fields';
import { JunkSettings } from './JunkSettings';
import { ResetNetworkLock } from './ResetNetworkLock';
import { SettingsCard } from './SettingsCard';

const modes: readonly TunnelMode[] = ['kernel', 'adapter'];
const mtus = ['1420', '1280'] as const;

/** How WireGuard tunnels come up: mode, MTU, kill switch, junk packets, and the driver that carries them. */
export function TunnelCard() {
  const { t, n } = useI18n();
  const { settings, update } = useSettings();
  return (
    <SettingsCard title={t('settings.tunnel')} description={t('settings.tunnelDescription')} testId="settings-tunnel">
      <FieldRow>
        <SelectField<TunnelMode>
          label={t('settings.tunnelMode')}
          value={settings.tunnelMode}
          choices={modes.map((mode) => ({ value: mode, label: t(`settings.tunnelMode.${mode}`) }))}
          onChange={(tunnelMode) => update({ tunnelMode })}
          hint={t(`settings.tunnelMode.${settings.tunnelMode}Hint`)}
          testId="tunnel-mode-select"
        />
        <SelectField
          label="MTU"
          value={String(settings.mtu)}
          choices={mtus.map((mtu) => ({ value: mtu, label: n(Number(mtu), { useGrouping: false }) }))}
          onChange={(mtu) => update({ mtu: Number(mtu) })}
          testId="mtu-select"
        />
      </FieldRow>
      <SwitchField
        label={t('settings.killSwitch')}
        hint={t('settings.killSwitchHint')}
        checked={settings.killSwitch}
        onChange={(killSwitch) => update({ killSwitch })}
        testId="kill-switch"
      />
      <Separator />
      <JunkSettings />
      <Separator />
      <DriverPanel />
      <Separator />
      <ResetNetworkLock />
    </SettingsCard>
  );
}
