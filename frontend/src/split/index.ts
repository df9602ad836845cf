export { SplitTunnelScreen } from './SplitTunnelScreen';
export { AppCatalogDialog, type AppCatalogDialogProps } from './AppCatalogDialog';
export { RunningAppsDialog, type RunningAppsDialogProps } from './RunningAppsDialog';
