import type { MessageKey } from '../i18n';
import { useI18n } from '../i18n';
import { ChoiceButton } from '../servers/ChoiceButton';
import type { SplitSettings } from '../settings';
import { SplitCard } from './SplitCard';

type Mode = SplitSettings['mode'];

const modes: readonly { mode: Mode; label: MessageKey; hint: MessageKey }[] = [
  { mode: 'all', label: 'split.mode.all', hint: 'split.mode.allHint' },
  { mode: 'allow', label: 'split.mode.allow', hint: 'split.mode.allowHint' },
  { mode: 'disallow', label: 'split.mode.disallow', hint: 'split.mode.disallowHint' },
];

export interface ModeCardProps {
  mode: Mode;
  disabled: boolean;
  onChoose(mode: Mode): void;
}

/** The three ways the tunnel takes applications, the current one pressed, with its hint. */
export function ModeCard({ mode, disabled, onChoose }: ModeCardProps) {
  const { t } = useI18n();
  const current = modes.find((entry) => entry.mode === mode) ?? modes[0];
  return (
    <SplitCard data-testid="split-mode">
      <h2 className="text-sm font-semibold">{t('split.mode')}</h2>
      <div className="grid grid-cols-3 gap-2">
        {modes.map((entry) => (
          <ChoiceButton
            key={entry.mode}
            data-mode={entry.mode}
            selected={entry.mode === current.mode}
            disabled={disabled}
            onClick={() => onChoose(entry.mode)}
            className="justify-center text-center text-sm font-medium disabled:cursor-not-allowed disabled:opacity-60 disabled:hover:bg-card"
          >
            {t(entry.label)}
          </ChoiceButton>
        ))}
      </div>
      <p data-testid="split-mode-hint" className="text-sm text-muted-foreground">
        {t(current.hint)}
      </p>
    </SplitCard>
  );
}
