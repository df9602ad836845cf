import type { ReactNode } from 'react';
import { Button } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import type { Service } from '../routes';
import { destinations, type ClaimContext, type ClaimStep, type ClaimStepKind } from './claim-steps';
import { claimableOptions } from './offer-groups';
import { textOf } from './records';

/** Each step's subtitle of the dialog and the text above its list. */
export const stepTexts: Readonly<Record<ClaimStepKind, { subtitle: MessageKey; body: MessageKey }>> = {
  source: { subtitle: 'offers.pickSource', body: 'offers.pickSourceBody' },
  service: { subtitle: 'offers.pickTarget', body: 'offers.pickTargetBody' },
  destination: { subtitle: 'offers.pickDestination', body: 'offers.pickDestinationBody' },
  serviceType: { subtitle: 'offers.pickServiceType', body: 'offers.pickServiceTypeBody' },
};

function Choice({ onPick, disabled, children }: { onPick(): void; disabled: boolean; children: ReactNode }) {
  return (
    <button
      type="button"
      data-testid="claim-choice"
      disabled={disabled}
      onClick={onPick}
      className="flex w-full flex-col items-start gap-0.5 rounded-xl border border-border bg-card p-3 text-start transition-colors hover:bg-accent disabled:pointer-events-none disabled:opacity-50"
    >
      {children}
    </button>
  );
}

/** A service as a choice: its type, else its title, with the title beneath a type. */
function ServiceLines({ service, grant }: { service: Service | null; grant?: string | null }) {
  const type = textOf(service?.type_label);
  const title = textOf(service?.title);
  return (
    <>
      <span className="text-sm font-medium">{type ?? title}</span>
      {type && title && <span className="text-xs text-muted-foreground">{title}</span>}
      {grant && <span className="text-xs">{grant}</span>}
    </>
  );
}

export interface ClaimStepViewProps {
  step: ClaimStep;
  context: ClaimContext;
  claiming: boolean;
  onPick(serviceId: Service['id']): void;
  onPickType(type: string): void;
  onBack(): void;
}

/** One question of a claim: a list to pick from and the way back to the offers. */
export function ClaimStepView({ step, context, claiming, onPick, onPickType, onBack }: ClaimStepViewProps) {
  const { t } = useI18n();
  let choices: ReactNode;
  if (step.kind === 'source' || step.kind === 'service') {
    choices = claimableOptions(step.group).map((option, index) => (
      <Choice key={`${String(option.serviceId)}:${index}`} disabled={claiming} onPick={() => option.serviceId !== null && onPick(option.serviceId)}>
        <ServiceLines service={option.service} grant={option.grant} />
      </Choice>
    ));
  } else if (step.kind === 'destination') {
    choices = destinations(step.offerServiceId ?? null, context).map((service) => (
      <Choice key={String(service.id)} disabled={claiming} onPick={() => onPick(service.id)}>
        <ServiceLines service={service} />
      </Choice>
    ));
  } else {
    choices = context.serviceTypes.map(({ type, label }) => (
      <Choice key={type} disabled={claiming} onPick={() => onPickType(type)}>
        <span className="text-sm font-medium">{label}</span>
      </Choice>
    ));
  }
  return (
    <div data-testid="claim-step" data-step={step.kind} className="flex flex-col gap-3">
      <p className="text-sm text-muted-foreground">{t(stepTexts[step.kind].body)}</p>
      <div className="-mx-2 flex max-h-[50vh] flex-col gap-2 overflow-y-auto px-2 py-1">{choices}</div>
      <Button variant="ghost" size="sm" className="self-start" onClick={onBack} disabled={claiming}>
        {t('common.cancel')}
      </Button>
    </div>
  );
}
