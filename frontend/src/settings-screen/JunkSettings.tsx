import { DicesIcon } from 'lucide-react';
import { useId } from 'react';
import { Button, Input, Label } from '../components/ui';
import { useI18n } from '../i18n';
import { useSettings } from '../settings';
import { SwitchField } from './fields';
import { junkFields, junkOrderWrong, junkPresets, junkValue, randomJunk, type JunkBounds, type JunkPreset } from './junk';

function JunkNumberField({ bounds }: { bounds: JunkBounds }) {
  const { t } = useI18n();
  const { settings, update } = useSettings();
  const id = useId();
  const value = settings[bounds.field];
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id} className="leading-snug">
        {t(bounds.labelKey)}
      </Label>
      <Input
        id={id}
        data-testid={bounds.field}
        // Text, not a number field: a number field empties itself when given Persian digits.
        type="text"
        role="spinbutton"
        aria-valuemin={bounds.min}
        aria-valuemax={bounds.max}
        aria-valuenow={typeof value === 'number' ? value : undefined}
        dir="ltr"
        inputMode="numeric"
        value={typeof value === 'number' ? String(value) : ''}
        onChange={(event) => {
          const next = junkValue(event.target.value, bounds);
          if (next !== undefined) update({ [bounds.field]: next });
        }}
      />
    </div>
  );
}

const presetValues = (preset: JunkPreset) => [preset.junkJc, preset.junkJmin, preset.junkJmax];

/** The junk-packet switch and, while it is on, the four values, their order check, presets and randomize. */
export function JunkSettings() {
  const { t, n } = useI18n();
  const { settings, update } = useSettings();
  const presetLabel = (preset: JunkPreset) =>
    presetValues(preset)
      .map((value) => n(value ?? 0, { useGrouping: false }))
      .join(' · ');
  const orderWrong = junkOrderWrong(settings);

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-1">
        <h3 className="text-sm font-semibold">{t('settings.junk')}</h3>
        <p className="text-xs text-muted-foreground">{t('settings.junkDescription')}</p>
      </div>
      <SwitchField
        label={t('settings.junkEnabled')}
        checked={settings.junkEnabled}
        onChange={(junkEnabled) => update({ junkEnabled })}
        testId="junk-enabled"
      />
      {settings.junkEnabled && (
        <>
          <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
            {junkFields.map((bounds) => (
              <JunkNumberField key={bounds.field} bounds={bounds} />
            ))}
          </div>
          {orderWrong && (
            <p role="alert" data-testid="junk-order-error" className="text-sm text-destructive">
              {t('settings.junkOrderError')}
            </p>
          )}
          <div className="flex flex-wrap items-center gap-2">
            <span className="text-sm text-muted-foreground">{t('settings.junkPresets')}</span>
            {junkPresets.map((preset) => (
              <Button
                key={presetValues(preset).join()}
                size="xs"
                variant="outline"
                data-testid="junk-preset"
                onClick={() => update(preset)}
              >
                <span dir="ltr">{presetLabel(preset)}</span>
              </Button>
            ))}
            <Button size="xs" variant="secondary" data-testid="junk-randomize" onClick={() => update(randomJunk())}>
              <DicesIcon aria-hidden="true" />
              {t('settings.junkRandomize')}
            </Button>
          </div>
        </>
      )}
    </div>
  );
}
