export { UpdateProvider, useUpdate, type UpdateContextValue } from './UpdateProvider';
export { UpdateBanner } from './UpdateBanner';
export { leftToRight } from './left-to-right';
export type { CheckOutcome, DownloadProgress, UpdatePhase } from './update-state';
