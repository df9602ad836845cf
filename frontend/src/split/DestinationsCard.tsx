import { useState, type FormEvent } from 'react';
import { ErrorLine } from '../auth/ErrorLine';
import { Button, Input } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import { LeftToRight } from '../servers/LeftToRight';
import { addDestination } from './destination';
import { removeEntry } from './app-entries';
import { RemoveButton } from './RemoveButton';
import { SplitCard } from './SplitCard';

export interface DestinationsCardProps {
  entries: readonly string[];
  disabled: boolean;
  onChange(entries: string[]): void;
}

/** Addresses and subnets whose traffic never enters the tunnel. */
export function DestinationsCard({ entries, disabled, onChange }: DestinationsCardProps) {
  const { t } = useI18n();
  const [text, setText] = useState('');
  const [error, setError] = useState<MessageKey | null>(null);

  function submit(event: FormEvent) {
    event.preventDefault();
    if (disabled) return;
    const outcome = addDestination(entries, text);
    if ('error' in outcome) {
      setError(outcome.error);
      return;
    }
    setError(null);
    setText('');
    onChange(outcome.excludedIps);
  }

  return (
    <SplitCard data-testid="split-destinations">
      <div>
        <h2 className="text-sm font-semibold">{t('split.excludedIps')}</h2>
        <p className="text-sm text-muted-foreground">{t('split.excludedIpsHint')}</p>
      </div>
      <form onSubmit={submit} className="flex items-center gap-2">
        <Input
          dir="ltr"
          data-testid="split-destination-field"
          aria-label={t('split.excludedIps')}
          placeholder="10.0.0.0/8"
          value={text}
          disabled={disabled}
          aria-invalid={error !== null}
          onChange={(event) => setText(event.target.value)}
        />
        <Button type="submit" data-testid="split-destination-add" disabled={disabled}>
          {t('common.add')}
        </Button>
      </form>
      <div data-testid="split-destinations-error">
        <ErrorLine text={error && t(error)} />
      </div>
      {entries.length > 0 && (
        <ul className="flex flex-wrap gap-2">
          {entries.map((entry, index) => (
            <li
              key={`${index}:${entry}`}
              data-testid="split-destination"
              className="flex items-center gap-1 rounded-full bg-secondary py-0.5 pe-1 ps-3 text-secondary-foreground"
            >
              <span className="font-mono text-xs">
                <LeftToRight>{entry}</LeftToRight>
              </span>
              <RemoveButton size="icon-xs" disabled={disabled} onRemove={() => onChange(removeEntry(entries, entry))} />
            </li>
          ))}
        </ul>
      )}
    </SplitCard>
  );
}
