import type { Service } from '../routes';
import type { Identifier } from '../settings';
import { isRecord } from '../util/is-record';
import { claimableOptions, type OfferGroup } from './offer-groups';

// Which question a claim asks before it is sent: whose offer it is, which
// service receives it, or what kind of service a trial should be.

export type ClaimStepKind = 'source' | 'service' | 'destination' | 'serviceType';

export interface ClaimStep {
  kind: ClaimStepKind;
  group: OfferGroup;
  /** The offer's service, once chosen ("destination" and "serviceType"). */
  offerServiceId?: Identifier | null;
}

export interface ClaimRequest {
  campaign_id: Identifier;
  user_service_id?: Identifier;
  target_user_service_id?: Identifier;
  service_type?: string;
}

export type ClaimMove =
  | { kind: 'step'; step: ClaimStep }
  | { kind: 'send'; request: ClaimRequest; offerServiceId: Identifier | null };

export interface ServiceType {
  type: string;
  label: string;
}

export interface ClaimContext {
  /** The user's active services that are not tests. */
  usable: Service[];
  serviceTypes: ServiceType[];
}

export const usableServices = (services: Service[] | undefined): Service[] =>
  (services ?? []).filter((service) => service.status === 'active' && service.is_test !== true);

/** The kinds of service a trial can be, from `service_types` of "/init"; the label falls back to the type. */
export function readServiceTypes(init: unknown): ServiceType[] {
  const types = isRecord(init) && isRecord(init.service_types) ? init.service_types : {};
  return Object.entries(types).map(([type, label]) => ({ type, label: typeof label === 'string' && label !== '' ? label : type }));
}

// Traffic and server moves go from one service of the user's to another.
const movesBetweenServices = (reward: string | null) => reward === 'BUY_TRAFFIC' || reward === 'MIGRATE_SERVICE';
const mayCreateTrial = (reward: string | null) => reward === 'TRIAL' || reward === 'GIFT_OR_TRIAL';

export function claimRequest(
  group: OfferGroup,
  offerServiceId: Identifier | null,
  extra: { target?: Identifier | null; serviceType?: string } = {},
): ClaimMove {
  const request: ClaimRequest = { campaign_id: group.campaignId as Identifier };
  if (offerServiceId !== null) request.user_service_id = offerServiceId;
  if (extra.target !== undefined && extra.target !== null) request.target_user_service_id = extra.target;
  if (extra.serviceType !== undefined) request.service_type = extra.serviceType;
  return { kind: 'send', request, offerServiceId };
}

/** The services a traffic or move reward may go to: every usable one but the offer's own. */
export const destinations = (offerServiceId: Identifier | null, context: ClaimContext): Service[] =>
  context.usable.filter((service) => service.id !== offerServiceId);

/** What follows once the offer's service is known (it may be none). */
export function withOfferService(group: OfferGroup, offerServiceId: Identifier | null, context: ClaimContext): ClaimMove {
  if (movesBetweenServices(group.reward)) {
    const candidates = destinations(offerServiceId, context);
    if (candidates.length > 1) return { kind: 'step', step: { kind: 'destination', group, offerServiceId } };
    return claimRequest(group, offerServiceId, { target: candidates[0]?.id });
  }
  if (mayCreateTrial(group.reward) && context.usable.length === 0 && context.serviceTypes.length > 0) {
    return { kind: 'step', step: { kind: 'serviceType', group, offerServiceId } };
  }
  return claimRequest(group, offerServiceId);
}

/** What pressing a card's claim button does. */
export function startClaim(group: OfferGroup, context: ClaimContext): ClaimMove {
  const options = claimableOptions(group);
  if (options.length > 1) {
    return { kind: 'step', step: { kind: movesBetweenServices(group.reward) ? 'source' : 'service', group } };
  }
  return withOfferService(group, options[0]?.serviceId ?? null, context);
}

/** A service picked in a step view; a "service" pick is the offer's service and goes out at once. */
export function pickService(step: ClaimStep, serviceId: Identifier, context: ClaimContext): ClaimMove {
  switch (step.kind) {
    case 'source':
      return withOfferService(step.group, serviceId, context);
    case 'service':
      return claimRequest(step.group, serviceId);
    default:
      return claimRequest(step.group, step.offerServiceId ?? null, { target: serviceId });
  }
}

export const pickServiceType = (step: ClaimStep, serviceType: string): ClaimMove =>
  claimRequest(step.group, step.offerServiceId ?? null, { serviceType });
