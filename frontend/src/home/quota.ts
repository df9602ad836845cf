export const quotaColours = { warning: '#fab219', critical: '#d03b3b' } as const;

/** The ring's colour: the download colour until 0.75, then the warning and from 0.9 the critical colour. */
export function quotaColour(fraction: number, normal: string): string {
  if (fraction >= 0.9) return quotaColours.critical;
  if (fraction >= 0.75) return quotaColours.warning;
  return normal;
}

export const ringSize = 88;
export const ringStroke = 8;
export const ringSweepDegrees = 270;

/**
 * The ring's arcs as stroke dashes of one circle: the sweep leaves its gap at
 * the bottom when the circle is turned so the dash starts at the lower left.
 */
export function ringGeometry(fraction: number) {
  const radius = (ringSize - ringStroke) / 2;
  const circumference = 2 * Math.PI * radius;
  const sweep = (circumference * ringSweepDegrees) / 360;
  return {
    radius,
    circumference,
    track: `${sweep} ${circumference}`,
    filled: `${sweep * fraction} ${circumference}`,
    // 90° is the bottom in SVG; half the gap to either side of it.
    rotation: 90 + (360 - ringSweepDegrees) / 2,
  };
}
