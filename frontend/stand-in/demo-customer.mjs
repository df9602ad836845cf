// What the demo customer starts with: an active service with a WireGuard
// connection and a subscription, an expired one, a ticket awaiting a reply
// and a closed one.
import { findServer, locationOf } from './servers.mjs';
import { receiptPdf, speedTestScreenshot } from './ticket-files.mjs';

const day = 86_400_000;
const gib = 1024 ** 3;
const isoIn = (ms) => new Date(Date.now() + ms).toISOString();

const frankfurt = locationOf(findServer(1));

export function demoServices() {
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
          tunnels: [], // one through each peer, given with the customer's data (customer-data.mjs)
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

export function demoTickets() {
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
        { id: 1, comment: 'Please send a screenshot of the speed test, like this one.', from_admin: true, created_at: isoIn(-day), attachment: speedTestScreenshot() },
      ],
    },
    {
      id: 400,
      title: 'Receipt for the renewal',
      status: 'Closed',
      status_label: 'Closed',
      priority: 'low',
      priority_label: 'Low',
      category: { id: 2, name: 'Billing' },
      message: 'Could you send me the receipt for my last renewal?',
      created_at: isoIn(-20 * day),
      updated_at: isoIn(-19 * day),
      attachment: null,
      comments: [
        { id: 1, comment: 'Here is your receipt.', from_admin: true, created_at: isoIn(-19 * day), attachment: receiptPdf() },
      ],
    },
  ];
}

