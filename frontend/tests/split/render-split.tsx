import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { createQueryClient } from '../../src/api';
import { ConnectionProvider, useConnection, type ConnectionContextValue } from '../../src/connection';
import type { ProcessEntry } from '../../src/generated/commands';
import { I18nProvider } from '../../src/i18n';
import type { Settings, SplitSettings } from '../../src/settings';
import { SettingsProvider } from '../../src/settings';
import { setFakeHandler, setFakeFacilityHandler } from '../../src/shell/browser';
import { SplitTunnelScreen } from '../../src/split';
import { startFakeService } from '../api/fake-service';
import { startFakeEngines, type EngineCommand, type Script } from '../connection/harness';

// The split screen inside the page's providers: the catalog already in the
// cache (or failing, or loading), the process list, the file dialog and the
// engines scripted.

export interface SplitWorld {
  split?: Partial<SplitSettings>;
  /** The catalog's categories, else an account service that is unreachable or never answers. */
  catalog?: unknown[] | 'unreachable' | 'loading';
  processes?: (call: number) => ProcessEntry[] | Promise<ProcessEntry[]>;
  /** The file dialog's answer to each request, by the arguments asked with. */
  dialog?: (args: Record<string, unknown>) => unknown;
  engines?: Partial<Record<EngineCommand, Script>>;
  locale?: 'en' | 'fa';
}

export function renderSplit(world: SplitWorld = {}) {
  localStorage.setItem('locale', world.locale ?? 'en');
  localStorage.setItem('settings', JSON.stringify({ split: { mode: 'allow', apps: [], excludedIps: [], ...world.split } }));
  const engines = startFakeEngines();
  for (const [command, script] of Object.entries(world.engines ?? {})) engines.script(command as EngineCommand, script);

  let processCalls = 0;
  setFakeHandler('list_processes', () => world.processes?.(++processCalls) ?? []);
  const dialogCalls: Record<string, unknown>[] = [];
  setFakeFacilityHandler('dialog', 'open', (args) => {
    dialogCalls.push(args);
    return world.dialog?.(args) ?? null;
  });

  const client = createQueryClient();
  const { catalog = [] } = world;
  if (Array.isArray(catalog)) client.setQueryData(['splitTunnelCatalog'], { disclaimer: null, categories: catalog });
  else startFakeService(() => (catalog === 'loading' ? 'hang' : 'unreachable'));

  const connection: { current?: ConnectionContextValue } = {};
  function Connection() {
    connection.current = useConnection();
    return null;
  }

  const view = render(
    <QueryClientProvider client={client}>
      <I18nProvider>
        <SettingsProvider>
          <ConnectionProvider>
            <Connection />
            <SplitTunnelScreen />
          </ConnectionProvider>
        </SettingsProvider>
      </I18nProvider>
    </QueryClientProvider>,
  );
  return {
    ...view,
    engines,
    dialogCalls,
    processCalls: () => processCalls,
    connection: () => connection.current!,
    /** The split record as stored now. */
    stored: (): SplitSettings => (JSON.parse(localStorage.getItem('settings') ?? '{}') as Settings).split,
  };
}
