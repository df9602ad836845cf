export { SettingsScreen } from './SettingsScreen';
export { DriverPanel } from './DriverPanel';
export { CoreStatusPanel } from './CoreStatusPanel';
