import type { ChartConfig } from './ChartContainer';

export const trafficSeries = {
  download: { labelKey: 'home.download', colour: { light: '#eda100', dark: '#c98500' } },
  upload: { labelKey: 'home.upload', colour: { light: '#2a78d6', dark: '#3987e5' } },
} satisfies ChartConfig;
