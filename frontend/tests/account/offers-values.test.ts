import { describe, expect, it } from 'vitest';
import { claimResult } from '../../src/account/claim-result';
import { startClaim, pickService, pickServiceType, readServiceTypes, usableServices, type ClaimContext } from '../../src/account/claim-steps';
import { grantText } from '../../src/account/grant-text';
import { countOffers } from '../../src/account/offer-count';
import { buildOfferGroups, type OfferGroup } from '../../src/account/offer-groups';
import { readOffers } from '../../src/account/records';
import type { Service } from '../../src/routes';
import { textsOf } from '../servers/texts';

const { t, n, format } = textsOf('en');
const texts = { t, n, bytes: format.bytes };
const fa = textsOf('fa');

const service = (id: number, fields: Partial<Service> = {}): Service => ({ id, title: `Plan ${id}`, status: 'active', ...fields });

const entry = (serviceId: number, migration: object, fields: Partial<Service> = {}) => ({ service: service(serviceId, fields), migration });

describe('grant texts', () => {
  it.each<[string, string, object, string | null]>([
    ['bonus days', 'GIFT_DAYS', { granted_days: 7 }, '7 bonus days'],
    ['bonus days of 0', 'GIFT_DAYS', { granted_days: 0 }, null],
    ['bonus days without the figure', 'GIFT_DAYS', { days: 7 }, null],
    ['traffic', 'BUY_TRAFFIC', { granted_gb: 20 }, '20 GB traffic'],
    ['half a gigabyte', 'BUY_TRAFFIC', { granted_gb: 0.5 }, '512 MB traffic'],
    ['traffic of 0', 'BUY_TRAFFIC', { granted_gb: 0 }, null],
    ['a move', 'MIGRATE_SERVICE', { service_days: 30, days: 5 }, 'Moved to another server for 30 days'],
    ['a move without its days', 'MIGRATE_SERVICE', { days: 5 }, null],
    ['cash', 'CONVERT_CASH', {}, 'Added to your balance'],
    ['a trial', 'TRIAL', { granted_gb: 5, days: 3 }, '5 GB · 3 days'],
    ['a trial without days', 'TRIAL', { granted_gb: 5 }, null],
    ['gift or trial', 'GIFT_OR_TRIAL', { granted_gb: 10, days: 10, granted_days: 4 }, '10 GB · 10 days'],
    ['a reward this program does not know', 'LOYALTY', { granted_gb: 1, days: 30 }, '1 GB · 30 days'],
    ['figures that are text', 'GIFT_DAYS', { granted_days: '7' }, null],
  ])('%s', (_, reward, values, text) => {
    expect(grantText(reward, values, texts)).toBe(text);
  });

  it('writes figures in the language of the page', () => {
    expect(grantText('TRIAL', { granted_gb: 5, days: 3 }, { t: fa.t, n: fa.n, bytes: fa.format.bytes })).toBe(
      fa.t('offers.grantTrial', { size: fa.format.bytes(5 * 1024 ** 3), days: '۳' }),
    );
  });
});

describe('offer cards', () => {
  const build = (answer: unknown) => buildOfferGroups(readOffers(answer), texts);

  it('groups service entries by campaign in order of first appearance and gives each campaign its own card', () => {
    const { forServices, forYou } = build({
      eligible_services: [
        entry(1, { campaign_id: 7, campaign_title: 'Extra traffic', reward_type: 'BUY_TRAFFIC', granted_gb: 20, campaign_expire: '2030-01-01' }),
        entry(1, { campaign_id: 3, campaign_title: 'Bonus', reward_type: 'GIFT_DAYS', granted_days: 7, claim_button_text: 'Add' }),
        entry(2, { campaign_id: 7, campaign_title: 'ignored: the first entry names the card', reward_type: 'BUY_TRAFFIC', granted_gb: 20 }),
      ],
      eligible_campaigns: [
        { campaign_id: 11, title: 'Welcome', reward_type: 'GIFT_DAYS', claim_button_text: 'Claim', offer: { days: 7, claim_button_text: 'Claim 7 days' } },
        { campaign_id: 14, reward_type: 'BUY_TRAFFIC', claim_button_text: 'Top up', offer: { granted_gb: 10 }, expire_date: '2030-02-02' },
      ],
    });
    expect(forServices.map((g) => [g.campaignId, g.title, g.options.map((o) => o.serviceId), g.uniformGrant, g.buttonText, g.expiresAt])).toEqual([
      [7, 'Extra traffic', [1, 2], '20 GB traffic', null, '2030-01-01'],
      [3, 'Bonus', [1], '7 bonus days', 'Add', null],
    ]);
    expect(forYou.map((g) => [g.campaignId, g.title, g.options, g.uniformGrant, g.buttonText, g.expiresAt, g.claimable])).toEqual([
      // A campaign of bonus days carries no granted_days, so its card has no grant text.
      [11, 'Welcome', [{ serviceId: null, service: null, grant: null, claimable: true, reason: null }], null, 'Claim 7 days', null, true],
      [14, '', [{ serviceId: null, service: null, grant: '10 GB traffic', claimable: true, reason: null }], '10 GB traffic', 'Top up', '2030-02-02', true],
    ]);
  });

  it.each<[string, object[], { claimable: boolean; blockedReason: string | null; uniformGrant: string | null; claimableCount: number }]>([
    [
      'three entries, two claimable',
      [
        { claimable: true, granted_days: 7 },
        { claimable: false, unclaimable_reason: 'Renew first.', granted_days: 7 },
        { granted_days: 7 },
      ],
      { claimable: true, blockedReason: 'Renew first.', uniformGrant: '7 bonus days', claimableCount: 2 },
    ],
    [
      'every entry blocked, the first reason given',
      [{ claimable: false }, { expired: true, unclaimable_reason: 'Gone.' }, { claimable: false, unclaimable_reason: 'Later.' }],
      { claimable: false, blockedReason: 'Gone.', uniformGrant: '7 bonus days', claimableCount: 0 },
    ],
    ['an expired entry cannot be claimed', [{ expired: true }], { claimable: false, blockedReason: null, uniformGrant: '7 bonus days', claimableCount: 0 }],
    ['grants that differ', [{ granted_days: 7 }, { granted_days: 3 }], { claimable: true, blockedReason: null, uniformGrant: null, claimableCount: 2 }],
    ['no grant on any counts as the same', [{ granted_days: 0 }, {}], { claimable: true, blockedReason: null, uniformGrant: null, claimableCount: 2 }],
    ['one with a grant, one without', [{ granted_days: 7 }, { granted_days: 0 }], { claimable: true, blockedReason: null, uniformGrant: null, claimableCount: 2 }],
  ])('%s', (_, migrations, expected) => {
    const [group] = build({
      eligible_services: migrations.map((m, i) => entry(i + 1, { campaign_id: 5, reward_type: 'GIFT_DAYS', granted_days: 7, ...m })),
    }).forServices;
    expect({
      claimable: group.claimable,
      blockedReason: group.blockedReason,
      uniformGrant: group.uniformGrant,
      claimableCount: group.options.filter((o) => o.claimable).length,
    }).toEqual(expected);
  });

  it('reads missing lists as empty and leaves out entries it cannot read', () => {
    expect(build(null)).toEqual({ forServices: [], forYou: [] });
    const { forServices, forYou } = build({ eligible_services: [null, { service: 3 }, { service: service(1) }, entry(2, { campaign_id: 1 })], eligible_campaigns: ['x'] });
    expect(forServices.map((g) => g.options.map((o) => o.serviceId))).toEqual([[2]]);
    expect(forYou).toEqual([]);
  });
});

describe('counting offers', () => {
  it.each<[string, unknown, number]>([
    ['nothing', undefined, 0],
    ['a campaign with entries on two services, and two campaigns', {
      eligible_services: [entry(1, { campaign_id: 7 }), entry(2, { campaign_id: 7 })],
      eligible_campaigns: [{ campaign_id: 11 }, { campaign_id: 12 }],
    }, 3],
    ['a blocked entry does not count, an expired one does', {
      eligible_services: [entry(1, { campaign_id: 7, claimable: false }), entry(1, { campaign_id: 8, expired: true })],
    }, 1],
    ['an id on a service entry and a campaign counts once', {
      eligible_services: [entry(1, { campaign_id: 11 })],
      eligible_campaigns: [{ campaign_id: 11 }],
    }, 1],
  ])('%s', (_, answer, count) => {
    expect(countOffers(answer)).toBe(count);
  });
});

describe('claim steps', () => {
  const active = (id: number) => service(id);
  const context = (usable: Service[], types: string[] = []): ClaimContext => ({
    usable,
    serviceTypes: types.map((type) => ({ type, label: type.toUpperCase() })),
  });
  const groupOf = (reward: string, serviceIds: (number | null)[], claimable = serviceIds.map(() => true)): OfferGroup => ({
    key: 'g',
    campaignId: 5,
    title: 'Offer',
    description: null,
    reward,
    expiresAt: null,
    buttonText: null,
    options: serviceIds.map((id, i) => ({ serviceId: id, service: id === null ? null : service(id), grant: null, claimable: claimable[i], reason: null })),
    uniformGrant: null,
    claimable: claimable.some(Boolean),
    blockedReason: null,
  });

  it.each<[string, OfferGroup, ClaimContext, unknown]>([
    ['one claimable service of three for bonus days: the service step', groupOf('GIFT_DAYS', [1, 2, 3], [true, false, true]), context([]), { step: 'service' }],
    ['bonus days on one claimable service go out at once', groupOf('GIFT_DAYS', [1, 2], [true, false]), context([]), { campaign_id: 5, user_service_id: 1 }],
    ['traffic on two claimable services: the source step', groupOf('BUY_TRAFFIC', [1, 2]), context([active(1), active(2)]), { step: 'source' }],
    ['a move on two claimable services: the source step', groupOf('MIGRATE_SERVICE', [1, 2]), context([]), { step: 'source' }],
    ['traffic for one service with two others usable: the destination step', groupOf('BUY_TRAFFIC', [1]), context([active(1), active(2), active(3)]), { step: 'destination', offerServiceId: 1 }],
    ['traffic for one service with one other usable: straight to it', groupOf('BUY_TRAFFIC', [1]), context([active(1), active(2)]), { campaign_id: 5, user_service_id: 1, target_user_service_id: 2 }],
    ['traffic for one service with no other: no target', groupOf('BUY_TRAFFIC', [1]), context([active(1)]), { campaign_id: 5, user_service_id: 1 }],
    ['a traffic campaign with two usable services: the destination step', groupOf('BUY_TRAFFIC', [null]), context([active(1), active(2)]), { step: 'destination', offerServiceId: null }],
    ['a move campaign with one usable service: straight to it', groupOf('MIGRATE_SERVICE', [null]), context([active(4)]), { campaign_id: 5, target_user_service_id: 4 }],
    ['a trial without usable services and with types: the type step', groupOf('TRIAL', [null]), context([], ['wireguard']), { step: 'serviceType', offerServiceId: null }],
    ['a trial without usable services or types: at once, no type', groupOf('TRIAL', [null]), context([]), { campaign_id: 5 }],
    ['a trial with a usable service: at once', groupOf('TRIAL', [null]), context([active(1)], ['wireguard']), { campaign_id: 5 }],
    ['gift or trial without usable services: the type step', groupOf('GIFT_OR_TRIAL', [null]), context([], ['wireguard']), { step: 'serviceType', offerServiceId: null }],
    ['cash: at once', groupOf('CONVERT_CASH', [null]), context([], ['wireguard']), { campaign_id: 5 }],
  ])('%s', (_, group, ctx, expected) => {
    const move = startClaim(group, ctx);
    const seen = move.kind === 'step' ? { step: move.step.kind, ...('offerServiceId' in move.step ? { offerServiceId: move.step.offerServiceId } : {}) } : move.request;
    expect(seen).toEqual(expected);
  });

  it.each<[string, string, ClaimContext, unknown]>([
    ['a source with two other usable services asks for the destination', 'BUY_TRAFFIC', context([active(1), active(2), active(3), active(4)]), { step: 'destination', offerServiceId: 2 }],
    ['a source with one other usable service goes out with it as target', 'MIGRATE_SERVICE', context([active(1), active(2)]), { campaign_id: 5, user_service_id: 2, target_user_service_id: 1 }],
  ])('picking a source: %s', (_, reward, ctx, expected) => {
    const first = startClaim(groupOf(reward, [1, 2]), ctx);
    if (first.kind !== 'step') throw new Error('a step was expected');
    const move = pickService(first.step, 2, ctx);
    expect(move.kind === 'step' ? { step: move.step.kind, offerServiceId: move.step.offerServiceId } : move.request).toEqual(expected);
  });

  it('sends the picked service, destination or type with what was chosen before', () => {
    const ctx = context([active(1), active(2), active(3)], ['wireguard']);
    const service = startClaim(groupOf('GIFT_DAYS', [1, 2]), ctx);
    const destination = startClaim(groupOf('BUY_TRAFFIC', [1]), ctx);
    const type = startClaim(groupOf('TRIAL', [null]), context([], ['wireguard']));
    if (service.kind !== 'step' || destination.kind !== 'step' || type.kind !== 'step') throw new Error('steps were expected');
    expect(pickService(service.step, 2, ctx)).toMatchObject({ kind: 'send', request: { campaign_id: 5, user_service_id: 2 }, offerServiceId: 2 });
    expect(pickService(destination.step, 3, ctx)).toMatchObject({ request: { campaign_id: 5, user_service_id: 1, target_user_service_id: 3 } });
    expect(pickServiceType(type.step, 'wireguard')).toMatchObject({ request: { campaign_id: 5, service_type: 'wireguard' } });
  });

  it('counts only active services that are not tests as usable, and reads the service types of "/init"', () => {
    const services = [service(1), service(2, { status: 'expired' }), service(3, { is_test: true }), service(4, { status: 'pending' })];
    expect(usableServices(services).map((s) => s.id)).toEqual([1]);
    expect(readServiceTypes({ service_types: { wireguard: 'WireGuard', xray: '', v2: 3 } })).toEqual([
      { type: 'wireguard', label: 'WireGuard' },
      { type: 'xray', label: 'xray' },
      { type: 'v2', label: 'v2' },
    ]);
    expect(readServiceTypes({ service_types: ['wireguard'] })).toEqual([]);
    expect(readServiceTypes(undefined)).toEqual([]);
  });
});

describe('the result of a claim', () => {
  const group: OfferGroup = {
    ...buildOfferGroups(
      readOffers({
        eligible_services: [
          entry(1, { campaign_id: 5, reward_type: 'BUY_TRAFFIC', granted_gb: 20 }, { title: 'Gold', type_label: 'Gold 30 days' }),
          entry(2, { campaign_id: 5, reward_type: 'BUY_TRAFFIC', granted_gb: 10 }, { title: 'Silver' }),
        ],
      }),
      texts,
    ).forServices[0],
  };

  it.each<[string, unknown, number | null, object]>([
    ['days added', { claim: { granted_days: 7, granted_traffic_mb: 2048 }, service: { id: 9, title: 'New', expires_at: '2030-01-01' } }, 1,
      { grant: '7 days were added', service: 'New', serviceId: 9, expiresAt: '2030-01-01' }],
    ['traffic added', { claim: { granted_days: 0, granted_traffic_mb: 2048 }, service: { id: 1, title: 'Gold', type_label: 'Gold 30 days' } }, 1,
      { grant: '2 GB of traffic was added', service: 'Gold 30 days', serviceId: 1, expiresAt: null }],
    ['nothing counted: the chosen option\'s grant and service', { claim: {} }, 2,
      { grant: '10 GB traffic', service: 'Silver', serviceId: 2, expiresAt: null }],
    ['no option chosen: the shared grant, which differs here', {}, null, { grant: null, service: null, serviceId: null, expiresAt: null }],
    ['an answer that is not an object', 'done', 1, { grant: '20 GB traffic', service: 'Gold 30 days', serviceId: 1, expiresAt: null }],
  ])('%s', (_, answer, offerServiceId, expected) => {
    expect(claimResult(answer, group, offerServiceId, texts)).toEqual(expected);
  });
});
