import { afterEach, describe, expect, it, vi } from 'vitest';
import { freeTestAvailable, optionAvailable, testChoice } from '../../src/account/free-test';
import { renewalPressing, serviceLine, statusBadge } from '../../src/account/service-row';
import type { Service } from '../../src/routes';
import { textsOf } from '../servers/texts';

const en = textsOf('en');
const day = 86_400_000;
const gib = 1024 ** 3;
const now = Date.parse('2030-01-01T00:00:00Z');

describe('free test options', () => {
  const option = (fields: object) => ({ create_type: 't', label: 'Test', ...fields });

  it.each<[string, object, boolean]>([
    ['enabled, nothing said of what is left', { enabled: true }, true],
    ['enabled, two left', { enabled: true, remaining: 2 }, true],
    ['enabled, none left', { enabled: true, remaining: 0 }, false],
    ['not enabled', { enabled: false, remaining: 3 }, false],
    ['enabled not said', { remaining: 3 }, false],
  ])('an option %s: available %s', (_, fields, available) => {
    expect(optionAvailable(option(fields))).toBe(available);
  });

  it.each<[string, unknown, boolean, unknown]>([
    ['no configuration', undefined, false, { kind: 'none', key: 'test.unavailable' }],
    ['switched off', { enabled: false, types: [option({ enabled: true })] }, false, { kind: 'none', key: 'test.unavailable' }],
    ['no options', { enabled: true, types: [] }, false, { kind: 'none', key: 'test.unavailable' }],
    ['only disabled options', { enabled: true, types: [option({ enabled: false })] }, false, { kind: 'none', key: 'test.unavailable' }],
    [
      'every enabled option used up',
      { enabled: true, types: [option({ enabled: true, remaining: 0 }), option({ create_type: 'u', enabled: false })] },
      false,
      { kind: 'none', key: 'test.noneLeft' },
    ],
    [
      'one left beside a used one and a disabled one',
      { enabled: true, types: [option({ enabled: true, remaining: 0 }), option({ create_type: 'u', enabled: true }), option({ create_type: 'v', enabled: false })] },
      true,
      { kind: 'options', options: [option({ enabled: true, remaining: 0 }), option({ create_type: 'u', enabled: true })] },
    ],
    ['options the service sent without a type', { enabled: true, types: [{ label: 'x', enabled: true }, 'y'] }, false, { kind: 'none', key: 'test.unavailable' }],
  ])('%s', (_, config, available, choice) => {
    expect(freeTestAvailable(config as never)).toBe(available);
    expect(testChoice(config as never)).toEqual(choice);
  });
});

describe('a service row of the account screen', () => {
  const service = (fields: Partial<Service>): Service => ({ id: 1, title: 'Plan', status: 'active', ...fields });
  const traffic = (used: number, total: number | null, unlimited = false) => ({ unlimited, used_bytes: used * gib, total_bytes: total === null ? null : total * gib, remaining_bytes: null });

  it.each<[string, Partial<Service>, string | null]>([
    ['active with days and a limit', { expires_at: new Date(now + 20 * day).toISOString(), traffic: traffic(12, 100) }, '20 days left · 12 GB of 100 GB used'],
    ['active with days and unlimited traffic', { expires_at: new Date(now + 3.5 * day).toISOString(), traffic: traffic(3, null, true) }, '4 days left'],
    ['active with traffic that has no total', { expires_at: new Date(now + day).toISOString(), traffic: traffic(2, 0) }, '1 days left · 2 GB used'],
    ['expired with traffic: the separator stands before it', { status: 'expired', expires_at: new Date(now - day).toISOString(), traffic: traffic(3, 10) }, ' · 3 GB of 10 GB used'],
    ['expired with unlimited traffic', { status: 'expired', expires_at: new Date(now - day).toISOString(), traffic: traffic(3, null, true) }, null],
    ['pending without traffic: the title alone', { status: 'pending' }, null],
    ['active without an end date', { traffic: traffic(1, 5) }, ' · 1 GB of 5 GB used'],
  ])('%s', (_, fields, line) => {
    expect(serviceLine(service(fields), en, en.format, now)).toBe(line);
  });

  it.each<[string, string, boolean]>([
    ['active', 'Connected', true],
    ['expired', 'Expired', false],
    ['pending', 'Awaiting provisioning', false],
    ['suspended', 'suspended', false],
  ])('the state %s reads %s', (status, text, filled) => {
    expect(statusBadge(service({ status }), en)).toEqual({ text, filled });
  });

  it.each<[string, Partial<Service>, boolean]>([
    ['active, far from its end', { renewal: { url: 'https://x', near_expiry: false } }, false],
    ['active, near its end', { renewal: { url: 'https://x', near_expiry: true } }, true],
    ['expired', { status: 'expired', renewal: { url: 'https://x', near_expiry: false } }, true],
  ])('a renewal of a service %s is pressing: %s', (_, fields, pressing) => {
    expect(renewalPressing(service(fields))).toBe(pressing);
  });
});

describe('launchConfetti', () => {
  afterEach(() => {
    vi.doUnmock('canvas-confetti');
    vi.unstubAllGlobals();
  });

  async function launch(reducedMotion: boolean, effect: () => unknown = () => Promise.resolve()) {
    vi.resetModules();
    const loaded = vi.fn();
    const confetti = vi.fn((_options: Record<string, unknown>) => effect());
    vi.doMock('canvas-confetti', () => {
      loaded();
      return { default: confetti };
    });
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: reducedMotion && query === '(prefers-reduced-motion: reduce)' }));
    const { launchConfetti } = await import('../../src/account/confetti');
    expect(() => launchConfetti()).not.toThrow();
    // The effect is loaded on demand and fires its bursts in the same turn;
    // with reduced motion nothing is started at all.
    if (!reducedMotion) await vi.waitFor(() => expect(confetti).toHaveBeenCalled(), { timeout: 30_000 });
    // A failure left unhandled is reported before the next task.
    await new Promise((resolve) => setTimeout(resolve, 0));
    return { loaded, confetti };
  }

  it('fires five bursts at once from the middle, 0.45 down, with the effect\'s own reduced-motion switch on', async () => {
    const { confetti } = await launch(false);
    const shots = confetti.mock.calls.map(([options]) => options);
    expect(shots.map((o) => o.particleCount)).toEqual([45, 36, 62, 18, 18]);
    expect(shots).toEqual([
      { particleCount: 45, spread: 26, startVelocity: 55, origin: { x: 0.5, y: 0.45 }, disableForReducedMotion: true },
      { particleCount: 36, spread: 60, origin: { x: 0.5, y: 0.45 }, disableForReducedMotion: true },
      { particleCount: 62, spread: 100, decay: 0.91, scalar: 0.8, origin: { x: 0.5, y: 0.45 }, disableForReducedMotion: true },
      { particleCount: 18, spread: 120, startVelocity: 25, decay: 0.92, scalar: 1.2, origin: { x: 0.5, y: 0.45 }, disableForReducedMotion: true },
      { particleCount: 18, spread: 120, startVelocity: 45, origin: { x: 0.5, y: 0.45 }, disableForReducedMotion: true },
    ]);
  });

  it('neither loads nor fires the effect when the system asks for reduced motion', async () => {
    const { loaded, confetti } = await launch(true);
    expect(loaded).not.toHaveBeenCalled();
    expect(confetti).not.toHaveBeenCalled();
  });

  it.each<[string, () => unknown]>([
    ['throws', () => {
      throw new Error('no canvas');
    }],
    ['rejects', () => Promise.reject(new Error('no canvas'))],
    ['gives nothing back', () => null],
  ])('lets the effect fail quietly when it %s', async (_, effect) => {
    const rejections: unknown[] = [];
    const note = (reason: unknown) => rejections.push(reason);
    process.on('unhandledRejection', note);
    try {
      await launch(false, effect);
    } finally {
      process.off('unhandledRejection', note);
    }
    expect(rejections).toEqual([]);
  });
});
