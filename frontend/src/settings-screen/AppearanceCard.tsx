import { availableLocales, localeNames, useI18n, type LocaleCode } from '../i18n';
import { useSettings, type ThemeChoice } from '../settings';
import { FieldRow, SelectField } from './fields';
import { SettingsCard } from './SettingsCard';

const themes: readonly ThemeChoice[] = ['system', 'light', 'dark'];

export function AppearanceCard() {
  const { t, locale, setLocale } = useI18n();
  const { settings, update } = useSettings();
  return (
    <SettingsCard title={t('settings.appearance')} testId="settings-appearance">
      <FieldRow>
        <SelectField<LocaleCode>
          label={t('settings.language')}
          value={locale}
          choices={availableLocales.map((code) => ({ value: code, label: localeNames[code] }))}
          onChange={setLocale}
          testId="language-select"
        />
        <SelectField<ThemeChoice>
          label={t('settings.theme')}
          value={settings.theme}
          choices={themes.map((theme) => ({ value: theme, label: t(`settings.theme.${theme}`) }))}
          onChange={(theme) => update({ theme })}
          testId="theme-select"
        />
      </FieldRow>
    </SettingsCard>
  );
}
