import type { AnimationItem } from 'lottie-web';
import { GiftIcon } from 'lucide-react';
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { cn } from '../../components/ui';
import { loadGift } from './load-gift';

export interface GiftAnimationHandle {
  /** Plays the animation again from the start, unless it is still playing. */
  replay(): void;
}

/** The gift box animation, played once when it has loaded; a still gift icon when it cannot load. */
export const GiftAnimation = forwardRef<GiftAnimationHandle, { className?: string }>(({ className }, ref) => {
  const container = useRef<HTMLDivElement>(null);
  const animation = useRef<AnimationItem | null>(null);
  const playing = useRef(false);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let gone = false;
    loadGift()
      .then((player) => {
        if (gone || !container.current) return;
        const item = player.play(container.current);
        animation.current = item;
        playing.current = true;
        item.addEventListener('complete', () => {
          playing.current = false;
        });
      })
      .catch(() => {
        if (!gone) setFailed(true);
      });
    return () => {
      gone = true;
      animation.current?.destroy();
      animation.current = null;
    };
  }, []);

  useImperativeHandle(ref, () => ({
    replay() {
      if (!animation.current || playing.current) return;
      playing.current = true;
      animation.current.goToAndPlay(0, true);
    },
  }));

  if (failed) return <GiftIcon data-testid="gift-icon" aria-hidden="true" className={cn('text-primary-foreground', className)} />;
  return <div ref={container} data-testid="gift-animation" aria-hidden="true" className={className} />;
});
GiftAnimation.displayName = 'GiftAnimation';
