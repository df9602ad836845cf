import { createContext, useContext, useId, type ReactNode } from 'react';
import type { MessageKey } from '../../i18n';
import { cn } from '../../components/ui';

export interface SeriesConfig {
  labelKey: MessageKey;
  colour: { light: string; dark: string };
}
export type ChartConfig = Record<string, SeriesConfig>;

const ChartContext = createContext<ChartConfig | null>(null);

const variables = (config: ChartConfig, theme: 'light' | 'dark') =>
  Object.entries(config)
    .map(([series, { colour }]) => `--color-${series}: ${colour[theme]};`)
    .join(' ');

/** A chart's frame: each series' colour as the style variable `--color-<series>`, for both themes. */
export function ChartContainer({ config, className, children }: { config: ChartConfig; className?: string; children: ReactNode }) {
  const id = `chart-${useId().replace(/[^a-zA-Z0-9-]/g, '')}`;
  const css = `[data-chart="${id}"] { ${variables(config, 'light')} } .dark [data-chart="${id}"] { ${variables(config, 'dark')} }`;
  return (
    <ChartContext.Provider value={config}>
      <div data-chart={id} className={cn('w-full', className)}>
        <style>{css}</style>
        {children}
      </div>
    </ChartContext.Provider>
  );
}

export function useChart(): ChartConfig {
  const config = useContext(ChartContext);
  if (!config) throw new Error('useChart must be used within a <ChartContainer />');
  return config;
}
