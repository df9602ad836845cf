import type { TrafficSample } from '../connection';

export const chartLength = 30;
export const sampleSpacingMs = 2000;

export interface ChartPoint {
  timestamp: number;
  /** The sample's local time of day, for the tooltip. */
  time: string;
  download: number;
  upload: number;
}

/**
 * The history preceded by zero points, 2 s apart before its first sample (or
 * before now without one), so the chart always spans 30 points.
 */
export function chartPoints(history: readonly TrafficSample[], now: number, timeText: (ms: number) => string): ChartPoint[] {
  const samples = history.slice(-chartLength);
  const missing = chartLength - samples.length;
  const first = samples.length > 0 ? samples[0].timestamp : now;
  const padding = Array.from({ length: missing }, (_, i) => ({
    timestamp: first - (missing - i) * sampleSpacingMs,
    download: 0,
    upload: 0,
  }));
  return [...padding, ...samples].map((sample) => ({
    timestamp: sample.timestamp,
    time: timeText(sample.timestamp),
    download: Math.round(sample.download),
    upload: Math.round(sample.upload),
  }));
}

/** The value axis runs to the largest rate, or to 1 when everything is 0. */
export function chartCeiling(points: readonly ChartPoint[]): number {
  const largest = Math.max(0, ...points.map((p) => Math.max(p.download, p.upload)));
  return largest > 0 ? largest : 1;
}
