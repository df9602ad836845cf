function parts(version: string): number[] {
  return version.split('.').map((part) => {
    const digits = /^\d+/.exec(part);
    return digits ? Number.parseInt(digits[0], 10) : 0;
  });
}

/** Whether `version` comes before `than`, part by part from the left; missing parts count 0. */
export function isOlderVersion(version: string, than: string): boolean {
  const mine = parts(version);
  const theirs = parts(than);
  for (let i = 0; i < Math.max(mine.length, theirs.length); i++) {
    const a = mine[i] ?? 0;
    const b = theirs[i] ?? 0;
    if (a !== b) return a < b;
  }
  return false;
}
