import { errorMessageKey } from '../api';
import { Button } from '../components/ui';
import { useI18n } from '../i18n';

/** A list or a ticket that could not be loaded: why, and a way to ask again. */
export function FailureCard({ error, onRetry }: { error: unknown; onRetry(): void }) {
  const { t } = useI18n();
  return (
    <div data-testid="tickets-failure" className="flex flex-col items-center gap-3 rounded-xl border border-border bg-card p-6 text-center">
      <p className="text-sm text-destructive">{t(errorMessageKey(error))}</p>
      <Button variant="outline" size="sm" onClick={onRetry}>
        {t('common.retry')}
      </Button>
    </div>
  );
}
