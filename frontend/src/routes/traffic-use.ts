import type { ServiceTraffic } from './records';

/** A limit to measure against: not unlimited and a positive total. */
export const isLimited = (traffic: ServiceTraffic | null | undefined): traffic is ServiceTraffic & { total_bytes: number } =>
  !!traffic && !traffic.unlimited && typeof traffic.total_bytes === 'number' && traffic.total_bytes > 0;

/** used / total, held within 0..1. */
export function usedFraction(used: number, total: number): number {
  const fraction = used / total;
  if (!Number.isFinite(fraction)) return fraction > 0 ? 1 : 0;
  return Math.min(1, Math.max(0, fraction));
}
