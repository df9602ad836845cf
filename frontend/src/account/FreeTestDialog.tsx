import { CircleCheckIcon } from 'lucide-react';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Spinner, OwnDirection } from '../components/ui';
import { useI18n } from '../i18n';
import type { DialogProps } from './dialog-props';
import { LoadFailure } from './LoadFailure';
import { testChoice } from './free-test';
import { TestOptionButton } from './TestOptionButton';
import { useFreeTest, type CreatedTest, type FirstLoginGift } from './useFreeTest';

function CreatedFace({ created, gift }: { created: CreatedTest; gift: FirstLoginGift | null }) {
  const { t } = useI18n();
  return (
    <div data-testid="test-created" className="flex flex-col items-center gap-2 py-2 text-center">
      <CircleCheckIcon aria-hidden="true" className="size-12 text-green-600" />
      <p className="text-lg font-semibold">{t('test.created')}</p>
      {created.title && <OwnDirection as="p" data-testid="test-created-title" text={created.title} />}
      {gift?.message && (
        <div data-testid="test-gift" className="w-full rounded-xl border border-border bg-muted p-3 text-start">
          {gift.title && <OwnDirection as="p" className="text-sm font-semibold" text={gift.title} />}
          <OwnDirection as="p" className="text-sm" text={gift.message} />
        </div>
      )}
    </div>
  );
}

/** Activates one of the free test services the provider offers. */
export function FreeTestDialog({ open, onOpenChange }: DialogProps) {
  const { t } = useI18n();
  const test = useFreeTest(open);
  const { config } = test;

  let body;
  if (test.created) body = <CreatedFace created={test.created} gift={test.gift} />;
  else if (config.isPending || config.isFetching) body = <Spinner className="mx-auto size-6" />;
  else if (config.isError) body = <LoadFailure testId="test-load-error" error={config.error} onRetry={() => void config.refetch()} />;
  else {
    const choice = testChoice(config.data);
    body =
      choice.kind === 'none' ? (
        <p data-testid="test-none" className="text-center text-sm text-muted-foreground">
          {t(choice.key)}
        </p>
      ) : (
        <div data-testid="test-options" className="flex flex-col gap-2">
          {choice.options.map((option) => (
            <TestOptionButton key={option.create_type} option={option} selected={test.selected === option.create_type} onSelect={test.select} />
          ))}
        </div>
      );
  }

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-testid="free-test-dialog" {...(test.created ? { 'aria-describedby': undefined } : {})}>
        <DialogHeader>
          <DialogTitle>{t('test.title')}</DialogTitle>
          {!test.created && <DialogDescription>{t('test.subtitle')}</DialogDescription>}
        </DialogHeader>
        {body}
        {test.error && !test.created && (
          <p data-testid="test-error" role="alert" className="text-sm text-destructive">
            {t(test.error)}
          </p>
        )}
        <DialogFooter>
          {test.created ? (
            <Button onClick={() => onOpenChange(false)}>{t('common.close')}</Button>
          ) : (
            <>
              <Button variant="ghost" onClick={() => onOpenChange(false)}>
                {t('common.cancel')}
              </Button>
              <Button data-testid="test-create" disabled={test.selected === null || test.creating} onClick={test.create}>
                {test.creating && <Spinner />}
                {t(test.creating ? 'test.creating' : 'test.create')}
              </Button>
            </>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
