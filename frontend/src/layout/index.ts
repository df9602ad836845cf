export { AppLayout } from './AppLayout';
export { AnnouncementsBar } from './AnnouncementsBar';
export { ConfirmQuitDialog } from './ConfirmQuitDialog';
export { ServiceNoticeBanner } from './ServiceNoticeBanner';
export { StatusPill } from './StatusPill';
export { TitleBar } from './TitleBar';
export { isOlderVersion } from './is-older-version';
