import type { Options } from 'canvas-confetti';

const total = 180;

/** The five bursts of a celebration, each a share of the particles with its own spread and pace. */
export const confettiBursts: readonly { share: number; options: Options }[] = [
  { share: 0.25, options: { spread: 26, startVelocity: 55 } },
  { share: 0.2, options: { spread: 60 } },
  { share: 0.35, options: { spread: 100, decay: 0.91, scalar: 0.8 } },
  { share: 0.1, options: { spread: 120, startVelocity: 25, decay: 0.92, scalar: 1.2 } },
  { share: 0.1, options: { spread: 120, startVelocity: 45 } },
];

/** Each burst's options as fired: from the middle, a little above the centre of the window. */
export const confettiShots = (): Options[] =>
  confettiBursts.map(({ share, options }) => ({
    ...options,
    // In double precision 180 × 0.35 is just below 63, so that burst has 62.
    particleCount: Math.floor(total * share),
    origin: { x: 0.5, y: 0.45 },
    disableForReducedMotion: true,
  }));

const reducedMotion = () =>
  typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

/** A short celebration; nothing at all when the system asks for reduced motion. Never fails. */
export function launchConfetti(): void {
  try {
    if (reducedMotion()) return;
    void import('canvas-confetti')
      .then(({ default: confetti }) => {
        for (const shot of confettiShots()) void confetti(shot)?.catch(() => {});
      })
      .catch(() => {});
  } catch {
    // A celebration that cannot run is left out.
  }
}
