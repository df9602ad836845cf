// The service's fixed answers, the same for every customer: start-up
// information, ticket categories, offers and free-test kinds.
const day = 86_400_000;
const isoIn = (ms) => new Date(Date.now() + ms).toISOString();

export const categories = [
  { id: 1, name: 'Connection' },
  { id: 2, name: 'Billing' },
];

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
];

export const testTypes = [{ create_type: 'wireguard_test', label: 'WireGuard, one day', badge: 'Free', enabled: true }];

export const initAnswer = {
  maintenance: false,
  maintenance_message: null,
  apps: {
    windows: {
      min_supported_version: '1.0.0',
      latest_version: '1.2.6',
      download_url: 'https://www.pelvane.example/download',
      installer: { x64: 'https://www.pelvane.example/files/sdk/installer-x64.exe' },
    },
  },
  links: { buy_url: 'https://www.pelvane.example/pricing' },
  support: { site_url: 'https://www.pelvane.example' },
  service_types: { wireguard: 'WireGuard' },
  announcements: [
    { id: 1, title: 'Stand-in', content: 'This account service is the local stand-in.', priority: 1, is_dismissible: true },
  ],
};
