import { useEffect, useLayoutEffect, useRef } from 'react';
import { useNavigation } from '../navigation';
import { ViewSwitch } from '../registry';
import { trackEvent } from '../telemetry';
import { UpdateBanner } from '../update';
import { AnnouncementsBar } from './AnnouncementsBar';
import { ServiceNoticeBanner } from './ServiceNoticeBanner';
import { SideNavigation } from './SideNavigation';
import { useContentTop } from './useContentTop';

/** The signed-in frame: side navigation, notices and the current screen. */
export function AppLayout() {
  const { view } = useNavigation();
  const notices = useRef<HTMLDivElement>(null);
  useContentTop(notices);

  useEffect(() => {
    trackEvent('screen_view', { screen: view });
  }, [view]);

  // One scrolling area serves every view: a view opens at its top, not where
  // the one before was left.
  const content = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (content.current) content.current.scrollTop = 0;
  }, [view]);

  return (
    <div className="flex h-full min-h-0">
      <SideNavigation />
      <div className="flex min-w-0 flex-1 flex-col">
        <div ref={notices} data-testid="notices">
          <UpdateBanner />
          <ServiceNoticeBanner />
          <AnnouncementsBar />
        </div>
        <main ref={content} data-testid="content" className="min-h-0 flex-1 overflow-y-auto">
          <div className="mx-auto w-full max-w-3xl p-6">
            <ViewSwitch />
          </div>
        </main>
      </div>
    </div>
  );
}
