// Order statistics of the benchmark: medians of rounds, percentiles of calls.

/** The value at fraction `p` (0 to 1) of the sorted values, nearest rank. */
export function percentile(values, p) {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1));
  return sorted[rank];
}

export const median = (values) => percentile(values, 0.5);

/** `rounds` rounds of every runner, the order rotated each round so that none always goes first. */
export async function alternate(rounds, runners) {
  const results = Object.fromEntries(Object.keys(runners).map((name) => [name, []]));
  const names = Object.keys(runners);
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i < names.length; i++) {
      const name = names[(round + i) % names.length];
      results[name].push(await runners[name](round));
    }
  }
  return results;
}
