import { Badge, cn, OwnDirection } from '../components/ui';
import { useI18n } from '../i18n';
import { optionAvailable } from './free-test';
import type { TestOption } from './records';

export interface TestOptionButtonProps {
  option: TestOption;
  selected: boolean;
  onSelect(type: string): void;
}

/** One kind of test service: its label and badge, how many are left, or that it was used. */
export function TestOptionButton({ option, selected, onSelect }: TestOptionButtonProps) {
  const { t, n } = useI18n();
  const available = optionAvailable(option);
  return (
    <button
      type="button"
      data-testid="test-option"
      data-type={option.create_type}
      aria-pressed={selected}
      disabled={!available}
      onClick={() => onSelect(option.create_type)}
      className={cn(
        'flex w-full items-center gap-2 rounded-xl border p-3 text-start transition-colors hover:bg-accent disabled:pointer-events-none disabled:opacity-50',
        selected ? 'border-primary bg-accent' : 'border-border bg-card',
      )}
    >
      <OwnDirection className="min-w-0 flex-1 truncate text-sm font-medium" text={option.label ?? ''} />
      {option.badge && <Badge variant="secondary">{option.badge}</Badge>}
      {available
        ? typeof option.remaining === 'number' && <Badge variant="outline">{t('test.remaining', { count: n(option.remaining) })}</Badge>
        : <Badge variant="outline">{t('test.used')}</Badge>}
    </button>
  );
}
