import { useMigrationQuery } from '../api';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Spinner } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import { ClaimResultFace } from './ClaimResultFace';
import { ClaimStepView, stepTexts } from './ClaimStepView';
import type { DialogProps } from './dialog-props';
import { LoadFailure } from './LoadFailure';
import { buildOfferGroups, type OfferGroup } from './offer-groups';
import { OfferCard } from './OfferCard';
import { readOffers } from './records';
import { useOfferClaim } from './useOfferClaim';

function Section({ title, groups, claiming, onClaim }: { title: string; groups: OfferGroup[]; claiming: boolean; onClaim(group: OfferGroup): void }) {
  if (groups.length === 0) return null;
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-xs font-semibold uppercase text-muted-foreground">{title}</h3>
      {groups.map((group) => (
        <OfferCard key={group.key} group={group} claiming={claiming} onClaim={onClaim} />
      ))}
    </section>
  );
}

/** The provider's offers to the user, and claiming them. */
export function OffersDialog({ open, onOpenChange }: DialogProps) {
  const { t, n } = useI18n();
  const { bytes } = useFormatters();
  const query = useMigrationQuery(open);
  const claim = useOfferClaim(open);
  const groups = buildOfferGroups(readOffers(query.data), { t, n, bytes });
  const none = groups.forServices.length === 0 && groups.forYou.length === 0;

  let body;
  if (claim.result) body = <ClaimResultFace result={claim.result} />;
  else if (claim.step) {
    body = (
      <ClaimStepView
        step={claim.step}
        context={claim.context}
        claiming={claim.claiming}
        onPick={claim.pick}
        onPickType={claim.pickType}
        onBack={claim.back}
      />
    );
  } else if (query.isPending || (query.isError && query.isFetching)) body = <Spinner className="mx-auto size-6" />;
  else if (query.isError) body = <LoadFailure testId="offers-error" error={query.error} onRetry={() => void query.refetch()} />;
  else if (none) {
    body = (
      <p data-testid="offers-none" className="text-center text-sm text-muted-foreground">
        {t('offers.none')}
      </p>
    );
  } else {
    body = (
      <div data-testid="offers-list" className="-mx-2 flex max-h-[55vh] flex-col gap-4 overflow-y-auto px-2 py-1">
        <Section title={t('offers.forServices')} groups={groups.forServices} claiming={claim.claiming} onClaim={claim.claim} />
        <Section title={t('offers.forYou')} groups={groups.forYou} claiming={claim.claiming} onClaim={claim.claim} />
      </div>
    );
  }

  const showError = claim.error && !claim.result && !claim.step;
  // Only a step has a subtitle to describe the dialog by.
  const described = claim.step ? {} : { 'aria-describedby': undefined };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-testid="offers-dialog" className="sm:max-w-lg" {...described}>
        <DialogHeader>
          <DialogTitle>{t('offers.title')}</DialogTitle>
          {claim.step && <DialogDescription>{t(stepTexts[claim.step.kind].subtitle)}</DialogDescription>}
        </DialogHeader>
        {body}
        {showError && (
          <p data-testid="offers-claim-error" role="alert" className="text-sm text-destructive">
            {t(claim.error!)}
          </p>
        )}
        <DialogFooter>
          <Button variant={claim.result ? 'default' : 'outline'} onClick={() => onOpenChange(false)}>
            {t('common.close')}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
