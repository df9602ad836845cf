import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { useEffect, type ReactElement } from 'react';
import { createQueryClient } from '../../src/api';
import { I18nProvider } from '../../src/i18n';
import { NavigationProvider, useNavigation, type ViewId } from '../../src/navigation';
import { PingProvider } from '../../src/probing';
import type { Connection, Service } from '../../src/routes';
import { SettingsProvider, useSettings, type RouteSelection } from '../../src/settings';
import { failed, ok, signedIn, startFakeService, type Reply, type SeenRequest } from '../api/fake-service';

// The servers screen, the pickers and the transfer dialog inside the page's
// providers, against a scripted account service.

export interface World {
  services?: Service[];
  /** Each service's connections by service id; a service left out has none. */
  connections?: Record<string, Connection[]>;
  /** Subscription entries by "serviceId/connectionId". */
  subscriptions?: Record<string, unknown[]>;
  targets?: unknown;
  /** Asked first; an answer here replaces the world's. */
  route?: (request: SeenRequest) => Reply | Promise<Reply> | undefined;
  selection?: Partial<RouteSelection>;
  locale?: 'en' | 'fa';
  view?: ViewId;
}

function answer(world: World, request: SeenRequest): Reply {
  const { path } = request;
  let match: RegExpExecArray | null;
  if (path === '/services') return ok({ services: world.services ?? [] });
  if ((match = /^\/services\/([^/]+)\/connections$/.exec(path))) return ok({ connections: world.connections?.[match[1]] ?? [] });
  if ((match = /^\/services\/([^/]+)\/connections\/([^/]+)\/subscription$/.exec(path))) {
    return ok({ nodes: world.subscriptions?.[`${match[1]}/${match[2]}`] ?? [] });
  }
  if (/\/config$/.test(path)) return ok({ config: `[Interface] # ${request.query.get('tunnel')}` });
  if (/\/test-report$/.test(path)) return ok(null);
  if (/\/transfer\/targets$/.test(path)) return ok(world.targets ?? {});
  if (/\/transfer$/.test(path)) return ok({ status: 'completed' });
  return failed(404, 'NOT_FOUND');
}

/** Every selection the page held, in order; a patch shows before the corrections that follow it. */
function SelectionLog({ log }: { log: RouteSelection[] }) {
  const { selection } = useSettings().settings;
  useEffect(() => {
    log.push(selection);
  }, [selection, log]);
  return null;
}

function ViewLog({ initial }: { initial?: ViewId }) {
  const { view, go } = useNavigation();
  useEffect(() => {
    if (initial) go(initial);
  }, [initial, go]);
  return <output data-testid="current-view">{view}</output>;
}

export async function renderServers(ui: ReactElement, world: World = {}) {
  localStorage.setItem('locale', world.locale ?? 'en');
  const selection = { serviceId: null, connectionId: null, tunnelId: null, nodeId: null, ...world.selection };
  localStorage.setItem('settings', JSON.stringify({ selection }));
  const service = startFakeService(async (request) => (await world.route?.(request)) ?? answer(world, request));
  await signedIn(1);
  const client = createQueryClient();
  const selections: RouteSelection[] = [];
  const providers = (children: ReactElement) => (
    <QueryClientProvider client={client}>
      <I18nProvider>
        <SettingsProvider>
          <PingProvider>
            <NavigationProvider>
              <SelectionLog log={selections} />
              <ViewLog initial={world.view} />
              {children}
            </NavigationProvider>
          </PingProvider>
        </SettingsProvider>
      </I18nProvider>
    </QueryClientProvider>
  );
  const view = render(providers(ui));
  return {
    ...view,
    rerender: (next: ReactElement) => view.rerender(providers(next)),
    client,
    service,
    selections,
    /** The selection now. */
    selection: () => selections[selections.length - 1],
  };
}
