export { HomeScreen } from './HomeScreen';
export { ConnectButton, type ConnectButtonProps } from './ConnectButton';
export { SplitSummaryCard } from './SplitSummaryCard';
