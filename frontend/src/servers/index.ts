export { ServersScreen } from './ServersScreen';
export { ServicePicker } from './ServicePicker';
export { RelayPicker } from './RelayPicker';
export { NodePicker } from './NodePicker';
export { TransferDialog } from './TransferDialog';
export type { OpenState } from './open-state';
