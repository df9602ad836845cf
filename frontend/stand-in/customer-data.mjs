// What one customer has: services with their connections, offers, free tests
// and support tickets. The demo account starts with one of each kind; a new
// account starts with nothing but the offers.
import { generateKeyPairSync } from 'node:crypto';

const day = 86_400_000;
const gib = 1024 ** 3;
const isoIn = (ms) => new Date(Date.now() + ms).toISOString();

function wireGuardKey() {
  const { privateKey, publicKey } = generateKeyPairSync('x25519');
  const raw = (key, type) => key.export({ format: 'der', type }).subarray(-32).toString('base64');
  return { privateKey: raw(privateKey, 'pkcs8'), publicKey: raw(publicKey, 'spki') };
}

const frankfurt = { id: 1, name: 'Frankfurt', country_code: 'DE', country_name: 'Germany' };

function demoServices() {
  return [
    {
      id: 101,
      title: 'Premium',
      status: 'active',
      type_label: 'Premium 30 days',
      is_test: false,
      expires_at: isoIn(20 * day),
      traffic: { unlimited: false, total_bytes: 100 * gib, used_bytes: 12 * gib, remaining_bytes: 88 * gib },
      location: frankfurt,
      renewal: { url: 'https://www.pelvane.example/renew/101', near_expiry: false },
      connections: [
        {
          id: 201,
          name: 'Frankfurt',
          protocol: 'wireguard',
          available: true,
          location: { ...frankfurt, online: true },
          tunnels: [
            { id: 301, name: 'Direct', type: 'direct', host: '127.0.0.1', port: 51820, transport: 'udp' },
            { id: 302, name: 'Relay', type: 'relay', host: '127.0.0.1', port: 51821, transport: 'udp', description: 'Through a relay' },
          ],
          subscription: null,
        },
        {
          id: 202,
          name: 'Several nodes',
          protocol: 'subscription',
          available: true,
          location: null,
          tunnels: [],
          subscription: { url: 'https://www.pelvane.example/sub/202', node_count: 2 },
          nodes: [
            { id: 'n1', name: 'Node 1', protocol: 'vless', uri: 'vless://0b9f4d8e-3a52-4a7e-9c61-2f0e5d7b8a19@127.0.0.1:4431?security=none&type=tcp#Node%201' },
            { id: 'n2', name: 'Node 2', protocol: 'trojan', uri: 'trojan://secret@127.0.0.1:4432?security=none#Node%202' },
          ],
        },
      ],
    },
    {
      id: 102,
      title: 'Basic',
      status: 'expired',
      type_label: 'Basic 7 days',
      is_test: false,
      expires_at: isoIn(-3 * day),
      traffic: { unlimited: true, total_bytes: null, used_bytes: 3 * gib, remaining_bytes: null },
      location: null,
      renewal: { url: 'https://www.pelvane.example/renew/102', near_expiry: true },
      connections: [],
    },
  ];
}

function demoTickets() {
  return [
    {
      id: 401,
      title: 'Slow in the evening',
      status: 'Wating_Customer',
      status_label: 'Waiting for you',
      priority: 'medium',
      priority_label: 'Normal',
      category: { id: 1, name: 'Connection' },
      message: 'The connection is slow every evening.',
      created_at: isoIn(-2 * day),
      updated_at: isoIn(-day),
      attachment: null,
      comments: [
        { id: 1, comment: 'Please send a screenshot of the speed test.', from_admin: true, created_at: isoIn(-day), attachment: { name: 'example.png', contentType: 'image/png', bytes: Buffer.from('89504e470d0a1a0a', 'hex') } },
      ],
    },
  ];
}

export class CustomerData {
  constructor(isDemo) {
    this.services = isDemo ? demoServices() : [];
    this.tickets = isDemo ? demoTickets() : [];
    this.nextTicketId = 402;
    this.transfers = new Map(); // request_key -> answer
    this.monthlyChanges = 0;
    this.claimed = new Set();
    this.testsLeft = 1;
    this.testReports = [];
  }
}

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

export const transferCountries = [
  {
    country_code: 'NL',
    country_name: 'Netherlands',
    servers: [
      { id: 501, title: 'Amsterdam 1', type: 'standard', selectable: true, occupancy_percent: 40, occupancy_label: 'Low', health_label: 'Good' },
      { id: 502, title: null, type: 'standard', selectable: false, unavailable_reason: 'Full', occupancy_percent: 100 },
    ],
  },
];

export const testTypes = [{ create_type: 'wireguard_test', label: 'WireGuard, one day', badge: 'Free', enabled: true }];

export function wireGuardConfig(tunnel, mtu) {
  const client = wireGuardKey();
  const server = wireGuardKey();
  return [
    '[Interface]',
    `PrivateKey = ${client.privateKey}`,
    'Address = 10.66.0.2/32',
    'DNS = 10.66.0.1',
    ...(mtu ? [`MTU = ${mtu}`] : []),
    '',
    '[Peer]',
    `PublicKey = ${server.publicKey}`,
    'AllowedIPs = 0.0.0.0/0, ::/0',
    `Endpoint = ${tunnel.host}:${tunnel.port}`,
    'PersistentKeepalive = 25',
    '',
  ].join('\n');
}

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

export const splitTunnelCatalog = {
  disclaimer: 'Names of applications belong to their owners.',
  categories: [
    {
      id: 1,
      name: 'Games',
      apps: [{ id: 1, name: 'Example Game', icon_url: null, popular: true, windows: { process_names: ['examplegame.exe'] } }],
    },
  ],
};
