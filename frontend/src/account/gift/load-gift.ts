import type { AnimationItem } from 'lottie-web';

export interface GiftPlayer {
  /** Starts the gift animation in `container`, once, without looping. */
  play(container: Element): AnimationItem;
}

/** The animation player and the gift animation, each a separate page asset, fetched side by side. */
export async function loadGift(): Promise<GiftPlayer> {
  // The light player draws shapes only and never evaluates expressions from an animation file.
  const [player, animation] = await Promise.all([import('lottie-web/build/player/lottie_light'), import('./gift-animation.json')]);
  const lottie = player.default;
  return {
    play: (container) =>
      lottie.loadAnimation({ container, renderer: 'svg', loop: false, autoplay: true, animationData: animation.default }),
  };
}
