import { XIcon } from 'lucide-react';
import { Button } from '../components/ui';
import { useI18n } from '../i18n';

/** The small x that takes one entry off a list. */
export function RemoveButton({ disabled, onRemove, size = 'icon-sm' }: { disabled: boolean; onRemove(): void; size?: 'icon-sm' | 'icon-xs' }) {
  const { t } = useI18n();
  return (
    <Button variant="ghost" size={size} aria-label={t('common.remove')} title={t('common.remove')} disabled={disabled} onClick={onRemove}>
      <XIcon aria-hidden="true" />
    </Button>
  );
}
