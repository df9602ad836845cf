import { useQueryClient } from '@tanstack/react-query';
import { useMemo, useRef, useState } from 'react';
import { claimMigration, errorMessageKey, useInitQuery, useServicesQuery } from '../api';
import { useFormatters, useI18n, type MessageKey } from '../i18n';
import type { Service } from '../routes';
import { useSettings, type Identifier } from '../settings';
import { claimResult, type ClaimResult } from './claim-result';
import {
  pickService,
  pickServiceType,
  readServiceTypes,
  startClaim,
  usableServices,
  type ClaimContext,
  type ClaimMove,
  type ClaimStep,
} from './claim-steps';
import { launchConfetti } from './confetti';
import type { GrantTexts } from './grant-text';
import type { OfferGroup } from './offer-groups';
import { useOpenings } from './openings';
import { selectChangedService } from './select-service';

/** The offers dialog's claim: its step, the request under way, its error and its result. */
export function useOfferClaim(open: boolean) {
  const { t, n } = useI18n();
  const { bytes } = useFormatters();
  const texts: GrantTexts = useMemo(() => ({ t, n, bytes }), [t, n, bytes]);
  const client = useQueryClient();
  const { selectRoute } = useSettings();
  const services = useServicesQuery(open);
  const init = useInitQuery();

  const [step, setStep] = useState<ClaimStep | null>(null);
  const [result, setResult] = useState<ClaimResult | null>(null);
  const [error, setError] = useState<MessageKey | null>(null);
  const [running, setRunning] = useState(0);
  const shown = useRef<ClaimResult | null>(null);
  shown.current = result;

  const openings = useOpenings(open, () => {
    if (shown.current) void selectChangedService(client, selectRoute, shown.current.serviceId);
    setStep(null);
    setResult(null);
    setError(null);
    setRunning(0);
  });

  const context: ClaimContext = {
    usable: usableServices(Array.isArray(services.data) ? (services.data as Service[]) : []),
    serviceTypes: readServiceTypes(init.data),
  };

  async function send(group: OfferGroup, move: Extract<ClaimMove, { kind: 'send' }>) {
    const mark = openings.begin();
    setRunning((count) => count + 1);
    try {
      const answer = await claimMigration(move.request);
      void client.invalidateQueries({ queryKey: ['migration'] });
      const claimed = claimResult(answer, group, move.offerServiceId, texts);
      if (openings.closedSince(mark)) {
        await selectChangedService(client, selectRoute, claimed.serviceId);
        return;
      }
      setStep(null);
      setResult(claimed);
      launchConfetti();
    } catch (failure) {
      if (openings.closedSince(mark)) return;
      setStep(null);
      setError(errorMessageKey(failure));
    } finally {
      if (!openings.closedSince(mark)) setRunning((count) => count - 1);
    }
  }

  function follow(group: OfferGroup, move: ClaimMove) {
    if (move.kind === 'step') setStep(move.step);
    else void send(group, move);
  }

  return {
    step,
    result,
    error,
    claiming: running > 0,
    context,
    claim(group: OfferGroup) {
      setError(null);
      follow(group, startClaim(group, context));
    },
    pick(serviceId: Identifier) {
      if (step) follow(step.group, pickService(step, serviceId, context));
    },
    pickType(serviceType: string) {
      if (step) follow(step.group, pickServiceType(step, serviceType));
    },
    back() {
      setStep(null);
    },
  };
}

export type OfferClaim = ReturnType<typeof useOfferClaim>;
