import { describe, expect, it, vi } from 'vitest';
import { loadGift } from '../../src/account/gift/load-gift';

const loadAnimation = vi.hoisted(() => vi.fn(() => ({ destroy: vi.fn() })));
vi.mock('lottie-web/build/player/lottie_light', () => ({ default: { loadAnimation } }));

describe('the gift animation asset', () => {
  it('is played once as vector shapes: a 512-unit gift box over three seconds at 60 frames a second', async () => {
    const container = document.createElement('div');
    (await loadGift()).play(container);
    expect(loadAnimation).toHaveBeenCalledTimes(1);
    const [config] = loadAnimation.mock.calls[0] as unknown as [Record<string, unknown>];
    expect(config).toMatchObject({ container, renderer: 'svg', loop: false, autoplay: true });
    const animation = config.animationData as { w: number; h: number; fr: number; ip: number; op: number; layers: { nm: string }[]; assets: unknown[] };
    expect([animation.w, animation.h, animation.fr, animation.ip, animation.op]).toEqual([512, 512, 60, 0, 180]);
    expect(animation.layers.map((layer) => layer.nm)).toEqual(['gift', 'lid', 'box', 'shadow']);
    // Shapes only: no images to fetch and nothing to evaluate.
    expect(animation.assets).toEqual([]);
    expect(JSON.stringify(animation)).not.toMatch(/"x":"|"ty":"img"|"expression"/);
  });
});
