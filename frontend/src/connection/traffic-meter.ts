import type { TunnelStats } from '../generated/commands';
import type { TrafficRate, TrafficSample } from './types';

export const historyLength = 30;

interface Reading {
  rx: number;
  tx: number;
  at: number;
}

function counter(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return Number.NaN;
}

export const zeroRate: TrafficRate = { download: 0, upload: 0 };

/** Turns cumulative byte counters into rates and a short history of them. */
export class TrafficMeter {
  private previous: Reading | null = null;
  rate: TrafficRate = zeroRate;
  history: TrafficSample[] = [];

  reset(): void {
    this.previous = null;
    this.rate = zeroRate;
    this.history = [];
  }

  /** Feeds one sample; true when the rate or the history changed. */
  feed(sample: TunnelStats, monotonicMs: number, wallMs: number): boolean {
    const rx = counter(sample.rxBytes);
    const tx = counter(sample.txBytes);
    if (!Number.isFinite(rx) || !Number.isFinite(tx)) return false;
    const previous = this.previous;
    this.previous = { rx, tx, at: monotonicMs };
    if (!previous) {
      this.rate = zeroRate;
      this.history = [{ timestamp: wallMs, download: 0, upload: 0 }];
      return true;
    }
    const elapsed = monotonicMs - previous.at;
    if (!(elapsed > 0)) return false;
    const download = Math.max(0, ((rx - previous.rx) * 1000) / elapsed);
    const upload = Math.max(0, ((tx - previous.tx) * 1000) / elapsed);
    this.rate = { download, upload };
    this.history = [...this.history, { timestamp: wallMs, download, upload }].slice(-historyLength);
    return true;
  }
}
