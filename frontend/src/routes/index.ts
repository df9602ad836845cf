export { correctSelection, type KnownLists } from './correct-selection';
export {
  isConnectionUsable,
  isSubscriptionUsable,
  isWireGuardUsable,
  type ConfigAnswer,
  type Connection,
  type ConnectionLocation,
  type Service,
  type ServiceLocation,
  type ServiceTraffic,
  type SubscriptionAnswer,
  type Tunnel,
} from './records';
export { useSubscriptionNodes, type SubscriptionNodes } from './useSubscriptionNodes';
export { useRouteSelection } from './useRouteSelection';
export { isLimited, usedFraction } from './traffic-use';
export { buyLink, renewLink } from './payment-links';
