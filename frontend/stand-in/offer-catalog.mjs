// The provider's offers and free tests, the same for every customer: offers
// on a customer's services (which services each applies to and what it
// gives), offers to the customer, and the kinds of free test service.
const day = 86_400_000;
const gib = 1024 ** 3;
const isoIn = (ms) => new Date(Date.now() + ms).toISOString();

const usable = (service) => service.status === 'active' && service.is_test !== true;
const limited = (service) => service.traffic?.unlimited === false && service.traffic.total_bytes > 0;
const expired = (service) => service.status === 'expired' && service.is_test !== true;

/** Offers on services: `appliesTo` picks the services listed, `blocked` gives why one of them cannot claim it. */
export const serviceCampaigns = [
  {
    campaign_id: 21,
    campaign_title: 'Bonus week',
    campaign_description: 'Seven more days on a plan of yours.',
    reward_type: 'GIFT_DAYS',
    campaign_expire: isoIn(14 * day),
    claim_button_text: 'Add 7 days',
    granted_days: 7,
    appliesTo: (service) => service.is_test !== true,
    blocked: (service) => (service.status === 'active' ? null : 'Renew this service first.'),
  },
  {
    campaign_id: 22,
    campaign_title: 'Extra traffic',
    campaign_description: '20 GB more for a plan with a traffic limit.',
    reward_type: 'BUY_TRAFFIC',
    campaign_expire: isoIn(10 * day),
    granted_gb: 20,
    appliesTo: (service) => usable(service) && limited(service),
  },
  {
    campaign_id: 23,
    campaign_title: 'Move to a newer server',
    campaign_description: 'Carry an expired plan over to one of the new servers.',
    reward_type: 'MIGRATE_SERVICE',
    campaign_expire: isoIn(20 * day),
    service_days: 30,
    appliesTo: expired,
  },
  {
    campaign_id: 24,
    campaign_title: 'Cash back',
    campaign_description: 'Turn what is left of an expired plan into account credit.',
    reward_type: 'CONVERT_CASH',
    campaign_expire: isoIn(5 * day),
    credit: 5,
    appliesTo: expired,
  },
];

/** Offers to the customer, each claimed once. A `channel` of "web" may only be claimed on the website. */
export const campaigns = [
  {
    campaign_id: 11,
    title: 'Welcome gift',
    description: 'Seven days on us.',
    reward_type: 'GIFT_DAYS',
    expire_date: isoIn(30 * day),
    claim_button_text: 'Claim',
    offer: { granted_gb: 0, days: 7, claim_button_text: 'Claim 7 days' },
  },
  {
    campaign_id: 12,
    title: 'Try another location',
    description: 'A trial service of 5 GB for three days.',
    reward_type: 'TRIAL',
    expire_date: isoIn(7 * day),
    offer: { granted_gb: 5, days: 3 },
  },
  {
    campaign_id: 13,
    title: 'Gift or trial',
    description: 'Ten days on your plan, or a trial when you have none.',
    reward_type: 'GIFT_OR_TRIAL',
    expire_date: isoIn(12 * day),
    offer: { granted_gb: 10, days: 10 },
  },
  {
    campaign_id: 14,
    title: 'Traffic top-up',
    description: '10 GB for the plan of your choice.',
    reward_type: 'BUY_TRAFFIC',
    expire_date: isoIn(3 * day),
    claim_button_text: 'Top up',
    offer: { granted_gb: 10 },
  },
  {
    campaign_id: 15,
    title: 'Server move',
    description: 'Thirty days on a newer server for one of your plans.',
    reward_type: 'MIGRATE_SERVICE',
    expire_date: isoIn(9 * day),
    offer: { days: 30 },
  },
  {
    campaign_id: 16,
    title: 'Account credit',
    description: 'Credit for your next purchase, on the website.',
    reward_type: 'CONVERT_CASH',
    expire_date: isoIn(2 * day),
    channel: 'web',
    credit: 3,
    offer: {},
  },
];

/** The kinds of free test service; `start` is how many of each a customer may have. */
export const testTypes = [
  { create_type: 'wireguard_test', label: 'WireGuard, one day', badge: 'Free', enabled: true, start: 1, typeLabel: 'Test · WireGuard' },
  { create_type: 'subscription_test', label: 'Several servers, one day', enabled: true, start: 2, typeLabel: 'Test · Several servers' },
  { create_type: 'premium_test', label: 'Premium, three days', badge: 'Soon', enabled: false, start: 1, typeLabel: 'Test · Premium' },
];

/** Given once, with a customer's first free test. */
export const firstLoginGift = { title: 'Welcome aboard', message: 'Your first test comes with a week of priority support.' };

export const testLength = { ms: day, bytes: gib };
export { gib, usable, limited };
