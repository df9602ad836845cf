import { ExternalLinkIcon, MegaphoneIcon, XIcon } from 'lucide-react';
import { useState } from 'react';
import { useInitQuery } from '../api';
import { BrandConfig } from '../brand/brand';
import { Button, OwnDirection } from '../components/ui';
import { firstStrongDirection } from '../util/bidi';
import { useI18n } from '../i18n';
import { readSeen, rememberSeen } from './announcements-seen';
import { announcementText, announcementsOf, supportSite, type Announcement } from './init-answer';
import { openExternal, resolveWebLink, secureImageSource } from '../shell/web-links';

// Dismissals of this run, also those never stored; the bar goes with every
// sign-out, the page stays.
const dismissedThisRun = new Set<number>();

/** The service's announcements that have not been dismissed, one thin row each. */
export function AnnouncementsBar() {
  const init = useInitQuery();
  const [seen, setSeen] = useState(() => new Set([...readSeen(), ...dismissedThisRun]));
  if (init.status !== 'success') return null;

  const shown = announcementsOf(init.data).filter((item) => !seen.has(item.id));
  if (shown.length === 0) return null;
  const linkBase = supportSite(init.data) ?? BrandConfig.links.website;

  const dismiss = (item: Announcement) => {
    dismissedThisRun.add(item.id);
    setSeen((current) => new Set(current).add(item.id));
    if (!item.always) rememberSeen(item.id);
  };

  return (
    <div data-testid="announcements">
      {shown.map((item) => (
        <AnnouncementRow key={item.id} item={item} link={resolveWebLink(item.link, linkBase)} onDismiss={dismiss} />
      ))}
    </div>
  );
}

interface RowProps {
  item: Announcement;
  link: string | null;
  onDismiss(item: Announcement): void;
}

function AnnouncementRow({ item, link, onDismiss }: RowProps) {
  const { t } = useI18n();
  const image = secureImageSource(item.image);
  const text = announcementText(item);
  const style = item.colours ? { backgroundColor: item.colours.background, color: item.colours.text } : undefined;
  return (
    <div
      data-testid="announcement"
      style={style}
      className="flex items-center gap-2 border-b border-border px-4 py-1.5 text-xs"
    >
      {image ? (
        <img src={image} alt="" aria-hidden="true" className="size-4 shrink-0 object-contain" />
      ) : (
        <MegaphoneIcon aria-hidden="true" className="size-4 shrink-0" />
      )}
      {/* The row reads in the announcement's own direction; title and content each keep theirs. */}
      <p dir={firstStrongDirection(text) ?? undefined} className="min-w-0 flex-1 truncate" title={text}>
        {item.title && <OwnDirection className="font-medium" text={item.title} />}
        {item.title && item.content && ' — '}
        {item.content && <OwnDirection text={item.content} />}
      </p>
      {link && (
        <Button size="xs" variant="ghost" onClick={() => openExternal(link)}>
          <ExternalLinkIcon aria-hidden="true" />
          {t('init.open')}
        </Button>
      )}
      {item.dismissible && (
        <Button size="icon-xs" variant="ghost" aria-label={t('init.dismiss')} title={t('init.dismiss')} onClick={() => onDismiss(item)}>
          <XIcon aria-hidden="true" />
        </Button>
      )}
    </div>
  );
}
