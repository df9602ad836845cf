import { describe, expect, it } from 'vitest';
import { correctSelection, isConnectionUsable, isSubscriptionUsable, isWireGuardUsable, type KnownLists } from '../../src/routes';
import type { RouteSelection } from '../../src/settings';
import { node, other, service, subscription, wireGuard } from './route-records';

const selection = (serviceId: RouteSelection['serviceId'], connectionId: RouteSelection['connectionId'] = null,
  tunnelId: RouteSelection['tunnelId'] = null, nodeId: RouteSelection['nodeId'] = null): RouteSelection =>
  ({ serviceId, connectionId, tunnelId, nodeId });

describe('correctSelection', () => {
  it.each<[string, RouteSelection, KnownLists, Partial<RouteSelection> | null]>([
    ['a vanished service: the first active one, lower levels cleared', selection(9, 3, 4, 5),
      { services: [service('A', 'expired'), service('B')] }, { serviceId: 'B', connectionId: null, tunnelId: null, nodeId: null }],
    ['no active service: the first one', selection(null), { services: [service(1, 'expired'), service(2, 'pending')] },
      { serviceId: 1 }],
    ['an id of another type is another id', selection('1'), { services: [service(1)] }, { serviceId: 1 }],
    ['services not known yet: nothing changes', selection(9, 3), {}, null],
    ['an empty service list: nothing changes', selection(9, 3), { services: [] }, null],
    ['the connections of the old service are not held against the new one', selection(9, 3),
      { services: [service(1)], connections: { serviceId: 9, list: [wireGuard(7)] } }, { serviceId: 1, connectionId: null }],
    ['the first usable connection, and its first tunnel', selection(1, 99, 5, 6),
      { services: [service(1)], connections: { serviceId: 1, list: [other(2), wireGuard(3, [30, 31])] } },
      { connectionId: 3, tunnelId: 30, nodeId: null }],
    ['no usable connection: the first one', selection(1),
      { services: [service(1)], connections: { serviceId: 1, list: [other(2), subscription(3, '')] } }, { connectionId: 2 }],
    ['a vanished tunnel: the first one', selection(1, 3, 99),
      { connections: { serviceId: 1, list: [wireGuard(3, [30, 31])] } }, { tunnelId: 30 }],
    ['a valid tunnel stays', selection(1, 3, 31), { connections: { serviceId: 1, list: [wireGuard(3, [30, 31])] } }, null],
    ['a vanished node: the first one', selection(1, 3, null, 'gone'),
      { connections: { serviceId: 1, list: [subscription(3)] }, nodes: { serviceId: 1, connectionId: 3, list: [node('a'), node('b')] } },
      { nodeId: 'a' }],
    ['nodes of another connection are not held against this one', selection(1, 4, null, 'gone'),
      { connections: { serviceId: 1, list: [subscription(3), subscription(4)] }, nodes: { serviceId: 1, connectionId: 3, list: [node('a')] } },
      null],
    ['a WireGuard connection keeps the node id of the subscription beside it', selection(1, 3, 30, 'n1'),
      { connections: { serviceId: 1, list: [wireGuard(3, [30]), subscription(4)] } }, null],
    ['a subscription keeps the tunnel id of the WireGuard connection beside it', selection(1, 4, 30, 'n1'),
      { connections: { serviceId: 1, list: [wireGuard(3, [31]), subscription(4)] }, nodes: { serviceId: 1, connectionId: 4, list: [node('n1')] } },
      null],
  ])('%s', (_, current, lists, patch) => {
    expect(correctSelection(current, lists)).toEqual(patch);
  });
});

describe('usable connections', () => {
  it.each([
    ['WireGuard with tunnels and a location', wireGuard(1), true, false],
    ['WireGuard without tunnels', wireGuard(1, []), false, false],
    ['WireGuard without a location', { ...wireGuard(1), location: null }, false, false],
    ['a subscription with an address', subscription(1), false, true],
    ['a subscription with an empty address', subscription(1, ''), false, false],
    ['a subscription without its record', { ...subscription(1), subscription: undefined }, false, false],
    ['another protocol', other(1), false, false],
  ])('%s', (_, connection, wireGuardUsable, subscriptionUsable) => {
    expect(isWireGuardUsable(connection)).toBe(wireGuardUsable);
    expect(isSubscriptionUsable(connection)).toBe(subscriptionUsable);
    expect(isConnectionUsable(connection)).toBe(wireGuardUsable || subscriptionUsable);
  });
});
