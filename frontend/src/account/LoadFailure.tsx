import { errorMessageKey } from '../api';
import { Button } from '../components/ui';
import { useI18n } from '../i18n';

/** A list that could not be loaded: why, and a way to ask again. */
export function LoadFailure({ error, onRetry, testId }: { error: unknown; onRetry(): void; testId: string }) {
  const { t } = useI18n();
  return (
    <div data-testid={testId} className="flex flex-col items-center gap-3 text-center">
      <p className="text-sm text-destructive">{t(errorMessageKey(error))}</p>
      <Button variant="outline" size="sm" onClick={onRetry}>
        {t('common.retry')}
      </Button>
    </div>
  );
}
