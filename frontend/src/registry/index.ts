export { AppProviders } from './AppProviders';
export { ViewSwitch } from './ViewSwitch';
