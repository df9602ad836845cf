export { ConnectionProvider, useConnection } from './ConnectionProvider';
export { SdkProvider, useSdk, type SdkContextValue } from './SdkProvider';
export { routeDetail, routeFlag, routePlace } from './route';
export { commandClient } from '../generated/commands';
export type {
  ConnectionContextValue,
  ConnectionRoute,
  ConnectionSnapshot,
  ConnectionState,
  ConnectRequest,
  Engine,
  SubscriptionRoute,
  TrafficRate,
  TrafficSample,
  WireGuardRoute,
} from './types';
