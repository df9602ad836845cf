/** A small seeded generator, so that a failing case can be run again. */
export function randomSource(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (below: number) => Math.floor(next() * below);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)];
  const chance = (p: number) => next() < p;
  const text = (alphabet: readonly string[], maxLength: number) =>
    Array.from({ length: int(maxLength + 1) }, () => pick(alphabet)).join('');
  return { int, pick, chance, text };
}

export type RandomSource = ReturnType<typeof randomSource>;

/** Characters that the link readers treat specially, and some that they must merely carry. */
export const awkward = [
  ...'aZ09+/=-_.~:;@?#&%[]!$\'()*,|^`{}<>" \\',
  '\t', '\n', '\r', '\0', '\u0085', '\u00a0', '\u2028', '\ufeff',
  'é', '€', 'ش', '😀', '\ud800', '%0A', '%0D', '%00', '%20', '%zz', '%E2%82%AC', '%C3', '%2F', '%3D', '%2B',
];

const base64 = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'];

export function wireGuardKey(random: RandomSource): string {
  return `${Array.from({ length: 42 }, () => random.pick(base64)).join('')}${random.pick([...'AEIMQUYcgkosw048'])}=`;
}
