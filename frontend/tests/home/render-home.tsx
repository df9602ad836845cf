import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { createQueryClient } from '../../src/api';
import { ConnectionProvider, SdkProvider } from '../../src/connection';
import { HomeScreen } from '../../src/home';
import { I18nProvider } from '../../src/i18n';
import { NavigationProvider } from '../../src/navigation';
import type { Connection, Service } from '../../src/routes';
import { SettingsProvider, type RouteSelection, type Settings } from '../../src/settings';
import { setFakeHandler, setFakeFacilityHandler } from '../../src/shell/browser';
import { startFakeEngines, type EngineCommand, type Script } from '../connection/harness';

// The home screen inside the page's providers, with the account-service
// answers already in the cache and the engines scripted.

export const peer = 'GQ+jS2tF4tsQy5UIi47aYGe/KJnZut0PVqLpzK03VNo=';
export const vlessEntry = { id: 'n1', name: 'Paris', protocol: 'vless', uri: 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@v.example:443' };
export const wgEntry = { id: 'n2', name: 'Oslo', protocol: 'wireguard', uri: `wg://key@127.0.0.1:9?publickey=${peer}&address=10.0.0.2/32` };

export const sdkReady = { installed: true, version: '1.0', path: 'x', error: '', outdated: false, mock: false, installerAvailable: true, arch: 'x64' };

export interface HomeOptions {
  services?: Service[] | 'loading' | Error;
  connections?: Connection[];
  nodes?: unknown[];
  selection?: Partial<RouteSelection>;
  settings?: Partial<Settings>;
  /** The SDK's status; 'never' leaves it unanswered. */
  sdk?: object | 'never';
  init?: unknown;
  catalog?: unknown;
  locale?: 'en' | 'fa';
  engines?: Partial<Record<EngineCommand, Script>>;
}

export function renderHome(options: HomeOptions = {}) {
  const { services = [], connections = [], nodes, selection = {}, settings = {}, sdk = sdkReady, init = {}, locale = 'en' } = options;
  localStorage.setItem('locale', locale);
  localStorage.setItem('settings', JSON.stringify({ ...settings, selection }));
  const engines = startFakeEngines();
  for (const [command, script] of Object.entries(options.engines ?? {})) engines.script(command as EngineCommand, script);
  setFakeHandler('sdk_status', () => (sdk === 'never' ? new Promise(() => {}) : sdk));
  const opened: string[] = [];
  setFakeFacilityHandler('opener', 'open_url', (args) => {
    opened.push(String(args.url));
    return null;
  });

  const client = createQueryClient();
  if (services === 'loading') {
    void client.prefetchQuery({ queryKey: ['services'], queryFn: () => new Promise(() => {}) });
  } else if (services instanceof Error) {
    // Kept as failed until the screen's retry asks again.
    client.setQueryDefaults(['services'], { retryOnMount: false });
    const query = client.getQueryCache().build(client, { queryKey: ['services'] });
    query.setState({ status: 'error', error: services, data: undefined, dataUpdatedAt: 0 });
  } else {
    client.setQueryData(['services'], services);
  }
  const serviceId = selection.serviceId ?? -1;
  client.setQueryData(['connections', serviceId], connections);
  if (nodes) client.setQueryData(['subscription', serviceId, selection.connectionId ?? -1], { nodes });
  client.setQueryData(['init'], init);
  if (options.catalog !== undefined) client.setQueryData(['splitTunnelCatalog'], options.catalog);

  const view = render(
    <QueryClientProvider client={client}>
      <I18nProvider>
        <SettingsProvider>
          <SdkProvider>
            <ConnectionProvider>
              <NavigationProvider>
                <HomeScreen />
              </NavigationProvider>
            </ConnectionProvider>
          </SdkProvider>
        </SettingsProvider>
      </I18nProvider>
    </QueryClientProvider>,
  );
  return { ...view, engines, opened, client };
}
