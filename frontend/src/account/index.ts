export { AccountScreen } from './AccountScreen';
export { FreeTestDialog } from './FreeTestDialog';
export { OffersDialog } from './OffersDialog';
export { freeTestAvailable } from './free-test';
export { launchConfetti } from './confetti';
export { useOfferCount } from './offer-count';
export { useAccountDialogs } from './useAccountDialogs';
