import type { SubscriptionNode } from '../../src/links';
import type { Connection, Service, Tunnel } from '../../src/routes';

export const service = (id: Service['id'], status = 'active'): Service => ({ id, title: `Service ${id}`, status });

export const tunnel = (id: Tunnel['id']): Tunnel => ({
  id, name: `Tunnel ${id}`, type: 'direct', host: 'wg.example', port: 51820, transport: 'udp',
});

const location = { id: 1, name: 'Frankfurt', country_code: 'DE', country_name: 'Germany' };

export const wireGuard = (id: Connection['id'], tunnelIds: Tunnel['id'][] = [1]): Connection => ({
  id, name: `WireGuard ${id}`, protocol: 'wireguard', available: true, location, tunnels: tunnelIds.map(tunnel),
});

export const subscription = (id: Connection['id'], url = 'https://sub.example/x'): Connection => ({
  id, name: `Subscription ${id}`, protocol: 'subscription', available: true, location: null, tunnels: [],
  subscription: { url, node_count: 2 },
});

export const other = (id: Connection['id']): Connection => ({
  id, name: `Other ${id}`, protocol: 'openvpn', available: true, location, tunnels: [],
});

export const node = (id: SubscriptionNode['id']): SubscriptionNode => ({
  engine: 'wireguard', id, name: `Node ${id}`, protocol: 'wireguard', configText: '',
});
