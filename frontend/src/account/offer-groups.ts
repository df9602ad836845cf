import type { Service } from '../routes';
import type { Identifier } from '../settings';
import { grantText, type GrantTexts } from './grant-text';
import { textOf, type OffersAnswer } from './records';

/** One service an offer applies to. */
export interface OfferOption {
  serviceId: Identifier | null;
  service: Service | null;
  grant: string | null;
  claimable: boolean;
  reason: string | null;
}

/** One card of the offers dialog. */
export interface OfferGroup {
  key: string;
  campaignId: Identifier | undefined;
  title: string;
  description: string | null;
  reward: string | null;
  expiresAt: string | null;
  buttonText: string | null;
  options: OfferOption[];
  /** The grant text every option shares, or null. */
  uniformGrant: string | null;
  claimable: boolean;
  blockedReason: string | null;
}

export interface OfferGroups {
  /** Offers on the user's services, one card per campaign. */
  forServices: OfferGroup[];
  /** Offers to the user, one card each. */
  forYou: OfferGroup[];
}

/** The options' shared grant text; null also when they differ. */
function uniform(options: OfferOption[]): string | null {
  const [first, ...rest] = options;
  return first && rest.every((option) => option.grant === first.grant) ? first.grant : null;
}

/** The cards of a "/migration" answer: service entries grouped by campaign in order of first appearance, then each campaign. */
export function buildOfferGroups(answer: OffersAnswer, texts: GrantTexts): OfferGroups {
  const byCampaign = new Map<unknown, OfferGroup>();
  for (const { service, migration } of answer.eligible_services) {
    let group = byCampaign.get(migration.campaign_id);
    if (!group) {
      group = {
        key: `service:${String(migration.campaign_id)}`,
        campaignId: migration.campaign_id,
        title: textOf(migration.campaign_title) ?? '',
        description: textOf(migration.campaign_description),
        reward: textOf(migration.reward_type),
        expiresAt: textOf(migration.campaign_expire),
        buttonText: textOf(migration.claim_button_text),
        options: [],
        uniformGrant: null,
        claimable: false,
        blockedReason: null,
      };
      byCampaign.set(migration.campaign_id, group);
    }
    const option: OfferOption = {
      serviceId: service.id ?? null,
      service,
      grant: grantText(migration.reward_type, migration, texts),
      claimable: migration.claimable !== false && migration.expired !== true,
      reason: textOf(migration.unclaimable_reason),
    };
    group.options.push(option);
    group.claimable ||= option.claimable;
    group.blockedReason ??= option.reason;
  }
  const forServices = [...byCampaign.values()];
  for (const group of forServices) group.uniformGrant = uniform(group.options);

  const forYou = answer.eligible_campaigns.map((campaign, index): OfferGroup => {
    const offer = campaign.offer ?? {};
    const grant = grantText(campaign.reward_type, { granted_gb: offer.granted_gb, days: offer.days }, texts);
    return {
      key: `campaign:${String(campaign.campaign_id)}:${index}`,
      campaignId: campaign.campaign_id,
      title: textOf(campaign.title) ?? '',
      description: textOf(campaign.description),
      reward: textOf(campaign.reward_type),
      expiresAt: textOf(campaign.expire_date),
      buttonText: textOf(offer.claim_button_text) ?? textOf(campaign.claim_button_text),
      options: [{ serviceId: null, service: null, grant, claimable: true, reason: null }],
      uniformGrant: grant,
      claimable: true,
      blockedReason: null,
    };
  });
  return { forServices, forYou };
}

export const claimableOptions = (group: OfferGroup): OfferOption[] => group.options.filter((option) => option.claimable);
