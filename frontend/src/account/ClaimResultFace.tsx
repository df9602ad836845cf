import { CircleCheckIcon } from 'lucide-react';
import { useI18n } from '../i18n';
import type { ClaimResult } from './claim-result';

/** What a claim brought: the grant, the service it went to and how long that now runs. */
export function ClaimResultFace({ result }: { result: ClaimResult }) {
  const { t, d } = useI18n();
  return (
    <div data-testid="claim-result" className="flex flex-col items-center gap-2 py-2 text-center">
      <CircleCheckIcon aria-hidden="true" className="size-12 text-green-600" />
      <p className="text-lg font-semibold">{t('offers.claimed')}</p>
      {result.grant && <p data-testid="claim-grant">{result.grant}</p>}
      {result.service && (
        <p data-testid="claim-service" className="text-sm text-muted-foreground">
          {result.service}
        </p>
      )}
      {result.expiresAt && (
        <p data-testid="claim-expiry" className="text-sm text-muted-foreground">
          {t('offers.newExpiry', { date: d(result.expiresAt) })}
        </p>
      )}
    </div>
  );
}
