export { HomeScreen } from './HomeScreen';
export { CountryFlag, type CountryFlagProps } from './CountryFlag';
export { flagAssets } from './flag-assets';
export { ConnectButton, type ConnectButtonProps } from './ConnectButton';
export { SplitSummaryCard } from './SplitSummaryCard';
