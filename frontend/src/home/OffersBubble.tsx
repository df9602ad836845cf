import { useRef } from 'react';
import { useOfferCount } from '../account';
import { GiftAnimation, type GiftAnimationHandle } from '../account/gift/GiftAnimation';
import { useI18n } from '../i18n';
import './offers-bubble.css';

/** A gift floating at the end side of the window while offers wait; it opens the offers dialog. */
export function OffersBubble({ onOpen }: { onOpen(): void }) {
  const { t } = useI18n();
  const { count } = useOfferCount(true);
  const gift = useRef<GiftAnimationHandle>(null);
  if (count < 1) return null;
  const replay = () => gift.current?.replay();
  return (
    <div data-testid="offers-bubble" className="offers-bubble fixed end-6 z-40 flex flex-col items-center gap-1">
      <button
        type="button"
        title={t('offers.cta')}
        aria-label={t('offers.cta')}
        onClick={onOpen}
        onPointerEnter={replay}
        onFocus={replay}
        className="flex size-16 items-center justify-center rounded-full bg-primary shadow-lg outline-none transition-transform hover:scale-105 focus-visible:ring-2 focus-visible:ring-ring"
      >
        <GiftAnimation ref={gift} className="size-12" />
      </button>
      <span className="offers-bubble-text whitespace-nowrap rounded-full border border-border bg-card px-3 py-1 text-xs font-medium shadow">
        {t('offers.bubble')}
      </span>
    </div>
  );
}
