import type { NumberOptions } from './number-format';

export interface Formatters {
  bytes(value: number | null | undefined): string;
  rate(value: number | null | undefined): string;
  ms(value: number | null | undefined): string;
  percent(value: number | null | undefined): string;
  since(seconds: number | null | undefined): string;
}

type FormatNumber = (value: number, options?: NumberOptions) => string;

const units = ['B', 'KB', 'MB', 'GB', 'TB'] as const;
const absent = '—';

function unitIndex(value: number): number {
  const index = Math.floor(Math.log(value) / Math.log(1024));
  return Math.min(Math.max(index, 0), units.length - 1);
}

const upTo = (digits: number): NumberOptions => ({ maximumFractionDigits: digits });

export function createFormatters(n: FormatNumber): Formatters {
  return {
    bytes(value) {
      if (value == null || !Number.isFinite(value) || value <= 0) return `${n(0)} B`;
      const index = unitIndex(value);
      const scaled = value / 1024 ** index;
      const digits = index === 0 ? 0 : scaled < 10 ? 2 : 1;
      return `${n(scaled, upTo(digits))} ${units[index]}`;
    },

    rate(value) {
      if (value == null || !Number.isFinite(value) || value <= 0) return `${n(0)} B/s`;
      const index = unitIndex(value);
      const scaled = value / 1024 ** index;
      return `${n(scaled, upTo(scaled < 10 ? 1 : 0))} ${units[index]}/s`;
    },

    ms(value) {
      if (value == null || !Number.isFinite(value)) return absent;
      return `${n(value, upTo(value < 10 ? 1 : 0))} ms`;
    },

    percent(value) {
      if (value == null || !Number.isFinite(value)) return absent;
      return n(value, { style: 'percent', maximumFractionDigits: 0 });
    },

    since(seconds) {
      if (seconds == null || !(seconds >= 0) || seconds === Infinity) return absent;
      if (seconds < 60) return `${n(Math.round(seconds))}s`;
      if (seconds < 3600) return `${n(Math.round(seconds / 60))}m`;
      return `${n(Math.round(seconds / 3600))}h`;
    },
  };
}
