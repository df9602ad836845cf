import type { Service } from '../routes';
import type { Identifier } from '../settings';
import { isRecord } from '../util/is-record';
import type { GrantTexts } from './grant-text';
import type { OfferGroup } from './offer-groups';
import { counts, textOf, type ClaimAnswer } from './records';

/** What the offers dialog shows after a claim went through. */
export interface ClaimResult {
  grant: string | null;
  /** The service's type label, else its title. */
  service: string | null;
  serviceId: Identifier | null;
  expiresAt: string | null;
}

const mib = 1024 ** 2;

type ServiceFields = NonNullable<ClaimAnswer['service']> | Service;

/** The service a claim created or changed: the answer's, else the one the offer belonged to. */
function claimedService(answer: ClaimAnswer, offerService: Service | null): ServiceFields | null {
  if (isRecord(answer.service)) return answer.service;
  return offerService;
}

/** The result face of a claim answered with `answer` for `group` and the offer's service. */
export function claimResult(
  answer: unknown,
  group: OfferGroup,
  offerServiceId: Identifier | null,
  { t, n, bytes }: GrantTexts,
): ClaimResult {
  const fields: ClaimAnswer = isRecord(answer) ? answer : {};
  const option = group.options.find((entry) => entry.serviceId === offerServiceId) ?? null;
  const service = claimedService(fields, option?.service ?? null);
  const claim = isRecord(fields.claim) ? fields.claim : {};

  let grant: string | null;
  if (counts(claim.granted_days)) grant = t('offers.claimedDays', { days: n(claim.granted_days) });
  else if (counts(claim.granted_traffic_mb)) grant = t('offers.claimedTraffic', { size: bytes(claim.granted_traffic_mb * mib) });
  else grant = option?.grant ?? group.uniformGrant;

  return {
    grant,
    service: service ? (textOf(service.type_label) ?? textOf(service.title)) : null,
    serviceId: service?.id ?? null,
    expiresAt: isRecord(fields.service) ? textOf(fields.service.expires_at) : null,
  };
}
