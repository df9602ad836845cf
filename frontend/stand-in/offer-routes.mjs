// The endpoints of offers and free tests: the offers open to the customer,
// claiming one (which really changes or makes a service), the free-test kinds
// with what is left of each, and activating one. Entries as in routes.mjs.
import { claimKey } from './offer-book.mjs';
import { campaigns, firstLoginGift, gib, limited, serviceCampaigns, testTypes, usable } from './offer-catalog.mjs';
import { addDays, addMadeService, addTestService, addTraffic, moveAndRenew } from './offer-rewards.mjs';
import { initAnswer } from './service-catalog.mjs';
import { publicService } from './service-routes.mjs';
import { ServiceError, invalid, notFound } from './service-error.mjs';

const mbPerGb = 1024;
const claimFailed = (why) => new ServiceError(409, 'MIGRATION_CLAIM_FAILED', why);

function serviceEntries(customer) {
  const entries = [];
  for (const service of customer.services) {
    for (const { appliesTo, blocked, credit: _, ...campaign } of serviceCampaigns) {
      if (!appliesTo(service) || customer.offers.claimed.has(claimKey(campaign.campaign_id, service.id))) continue;
      const reason = blocked?.(service) ?? null;
      entries.push({
        service: publicService(service),
        migration: {
          ...campaign,
          claimable: reason === null,
          expired: false,
          unclaimable_reason: reason,
          days: campaign.service_days ?? campaign.granted_days,
        },
      });
    }
  }
  return entries;
}

const openCampaigns = (customer) =>
  campaigns
    .filter((campaign) => !customer.offers.claimed.has(claimKey(campaign.campaign_id)))
    .map(({ channel: _, credit: __, ...campaign }) => campaign);

/** The claim's answer: what was added, and the service it went to or was made. */
const claimAnswer = ({ days = 0, mb = 0 }, service) => ({
  claim: { granted_days: days, granted_traffic_mb: mb },
  service: service && { id: service.id, title: service.title, type_label: service.type_label ?? null, expires_at: service.expires_at ?? null },
});

/** One of the customer's services named by a body field, or null when the field is absent. */
function ownService(ctx, field) {
  const id = ctx.body[field];
  if (id === undefined || id === null) return null;
  const service = ctx.customer.services.find((s) => s.id === id);
  if (!service) throw notFound('SERVICE_NOT_FOUND', `${field} names no service of this account.`);
  return service;
}

function claimOnService(ctx, campaign, source, target) {
  if (!source) throw invalid('user_service_id is needed for this offer', { field: 'user_service_id' });
  const key = claimKey(campaign.campaign_id, source.id);
  if (!campaign.appliesTo(source) || ctx.customer.offers.claimed.has(key)) throw claimFailed('This offer does not apply to that service.');
  const reason = campaign.blocked?.(source);
  if (reason) throw claimFailed(reason);
  if (target && (target === source || !usable(target))) {
    throw invalid('target_user_service_id must be another active service', { field: 'target_user_service_id' });
  }
  let answer;
  switch (campaign.reward_type) {
    case 'GIFT_DAYS':
      answer = claimAnswer({ days: campaign.granted_days }, addDays(source, campaign.granted_days));
      break;
    case 'BUY_TRAFFIC':
      answer = claimAnswer({ mb: campaign.granted_gb * mbPerGb }, addTraffic(target ?? source, campaign.granted_gb));
      break;
    case 'MIGRATE_SERVICE': {
      const moved = target ? addDays(target, campaign.service_days) : moveAndRenew(source, campaign.service_days);
      answer = claimAnswer({ days: campaign.service_days }, moved);
      break;
    }
    default:
      ctx.customer.offers.credit += campaign.credit;
      answer = claimAnswer({}, source);
  }
  ctx.customer.offers.claimed.add(key);
  return answer;
}

function trial(ctx, campaign) {
  const types = initAnswer.service_types;
  const type = ctx.body.service_type ?? Object.keys(types)[0];
  if (!Object.hasOwn(types, type)) throw invalid('service_type is not a known type', { field: 'service_type' });
  const { granted_gb: gb, days } = campaign.offer;
  return addMadeService(ctx.customer, { title: 'Trial', typeLabel: `Trial · ${types[type]}`, days, bytes: gb * gib });
}

function claimCampaign(ctx, campaign, source, target) {
  const key = claimKey(campaign.campaign_id);
  if (ctx.customer.offers.claimed.has(key)) throw claimFailed('That offer was already claimed.');
  if (campaign.channel === 'web') {
    throw new ServiceError(403, 'MIGRATION_CHANNEL_NOT_ALLOWED', 'This offer can only be claimed on the website.');
  }
  const services = ctx.customer.services;
  const { days, granted_gb: gb } = campaign.offer;
  const receiving = (fallback) => {
    const service = target ?? source ?? services.find(fallback) ?? null;
    if (!service || !usable(service)) throw claimFailed('There is no active service to give this offer to.');
    return service;
  };
  let answer;
  switch (campaign.reward_type) {
    case 'GIFT_DAYS':
    case 'MIGRATE_SERVICE':
      answer = claimAnswer({ days }, addDays(receiving(usable), days));
      break;
    case 'BUY_TRAFFIC':
      answer = claimAnswer({ mb: gb * mbPerGb }, addTraffic(receiving((s) => usable(s) && limited(s)), gb));
      break;
    case 'GIFT_OR_TRIAL': {
      const service = source ?? services.find(usable);
      answer = service ? claimAnswer({ days }, addDays(service, days)) : claimAnswer({}, trial(ctx, campaign));
      break;
    }
    case 'CONVERT_CASH':
      ctx.customer.offers.credit += campaign.credit;
      answer = claimAnswer({}, null);
      break;
    default:
      answer = claimAnswer({}, trial(ctx, campaign));
  }
  ctx.customer.offers.claimed.add(key);
  return answer;
}

export const offerRoutes = [
  ['GET', '/migration', true, 'none', (ctx) => ({
    eligible_services: serviceEntries(ctx.customer),
    eligible_campaigns: openCampaigns(ctx.customer),
  })],
  ['POST', '/migration/claim', true, 'json', (ctx) => {
    const id = ctx.body.campaign_id;
    if (!Number.isInteger(id)) throw invalid('campaign_id must be a number', { field: 'campaign_id' });
    const serviceType = ctx.body.service_type;
    if (serviceType !== undefined && typeof serviceType !== 'string') throw invalid('service_type must be text', { field: 'service_type' });
    const source = ownService(ctx, 'user_service_id');
    const target = ownService(ctx, 'target_user_service_id');
    const onService = serviceCampaigns.find((c) => c.campaign_id === id);
    if (onService) return claimOnService(ctx, onService, source, target);
    const campaign = campaigns.find((c) => c.campaign_id === id);
    if (!campaign) throw notFound('MIGRATION_CAMPAIGN_NOT_FOUND', 'That offer is no longer available.');
    return claimCampaign(ctx, campaign, source, target);
  }],
  ['GET', '/test-config', true, 'none', (ctx) => ({
    enabled: true,
    types: testTypes.map(({ create_type, label, badge, enabled }) => ({
      create_type,
      label,
      ...(badge ? { badge } : {}),
      enabled,
      remaining: ctx.customer.offers.testsLeft.get(create_type),
    })),
  })],
  ['POST', '/test-config', true, 'json', (ctx) => {
    if (typeof ctx.body.type !== 'string') throw invalid('type must be text', { field: 'type' });
    const type = testTypes.find((t) => t.create_type === ctx.body.type);
    const book = ctx.customer.offers;
    if (!type || !type.enabled || !(book.testsLeft.get(type.create_type) > 0)) {
      throw new ServiceError(409, 'TEST_CONFIG_FAILED', 'That test service could not be created.');
    }
    book.testsLeft.set(type.create_type, book.testsLeft.get(type.create_type) - 1);
    const service = addTestService(ctx.customer, type);
    const meta = book.giftGiven ? {} : { first_login_gift: firstLoginGift };
    book.giftGiven = true;
    return { withMeta: true, data: { service: publicService(service) }, meta };
  }],
];
