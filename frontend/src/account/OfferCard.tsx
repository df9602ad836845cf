import { Badge, Button, Spinner } from '../components/ui';
import { daysLeft, useI18n } from '../i18n';
import { claimableOptions, type OfferGroup } from './offer-groups';

export interface OfferCardProps {
  group: OfferGroup;
  /** A claim of the dialog is under way: every claim button waits. */
  claiming: boolean;
  onClaim(group: OfferGroup): void;
}

// The service's own texts (title, description, reason) read in their own
// direction; the grant, made from the page's dictionary, in the page's.

/** One offer: what it is, how long it lasts, what it gives, and its claim button or why it cannot be claimed. */
export function OfferCard({ group, claiming, onClaim }: OfferCardProps) {
  const { t, n, direction } = useI18n();
  const left = group.expiresAt ? daysLeft(group.expiresAt) : null;
  const options = claimableOptions(group).length;
  return (
    <article data-testid="offer-card" data-campaign={String(group.campaignId)} className="flex flex-col gap-2 rounded-xl border border-border bg-card p-4">
      <div className="flex items-start justify-between gap-2">
        <h3 dir="auto" className="text-sm font-semibold">
          {group.title}
        </h3>
        {left !== null && (
          <Badge variant={left > 0 ? 'secondary' : 'outline'} data-testid="offer-expiry">
            {left > 0 ? t('offers.expires', { days: n(left) }) : t('offers.expired')}
          </Badge>
        )}
      </div>
      {group.description && (
        <p dir="auto" className="line-clamp-2 text-xs text-muted-foreground">
          {group.description}
        </p>
      )}
      {group.claimable && options > 1 && (
        <p data-testid="offer-applies" className="text-xs text-muted-foreground">
          {t('offers.appliesTo', { count: n(options) })}
        </p>
      )}
      {group.uniformGrant && (
        <p data-testid="offer-grant" dir={direction} className="text-sm font-medium">
          {group.uniformGrant}
        </p>
      )}
      {group.claimable ? (
        <Button size="sm" className="self-end" disabled={claiming} onClick={() => onClaim(group)} data-testid="offer-claim">
          {claiming && <Spinner />}
          {claiming ? t('offers.claiming') : (group.buttonText ?? t('offers.claim'))}
        </Button>
      ) : (
        <p data-testid="offer-blocked" dir={group.blockedReason ? 'auto' : undefined} className="text-xs text-destructive">
          {group.blockedReason ?? t('offers.expired')}
        </p>
      )}
    </article>
  );
}
