// The service's fixed answers, the same for every customer: start-up
// information and ticket categories (offers and free tests: offer-catalog.mjs).
export const categories = [
  { id: 1, name: 'Connection' },
  { id: 2, name: 'Billing' },
];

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
