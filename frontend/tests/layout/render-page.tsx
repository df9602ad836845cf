import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { createQueryClient } from '../../src/api';
import { I18nProvider } from '../../src/i18n';

export interface PageOptions {
  /** The "/init" answer already in the cache. */
  init?: unknown;
  /** "/init" failed; `init` is then the data kept from before. */
  initFailed?: boolean;
  locale?: 'en' | 'fa';
}

/** Renders `ui` inside the cache and the language, as the page does. */
export function renderPage(ui: ReactElement, { init, initFailed = false, locale = 'en' }: PageOptions = {}) {
  localStorage.setItem('locale', locale);
  const client: QueryClient = createQueryClient();
  if (initFailed) {
    const query = client.getQueryCache().build(client, { queryKey: ['init'] });
    query.setState({ status: 'error', error: new Error('down'), data: init, dataUpdatedAt: Date.now() });
  } else if (init !== undefined) {
    client.setQueryData(['init'], init);
  }
  const view = render(
    <QueryClientProvider client={client}>
      <I18nProvider>{ui}</I18nProvider>
    </QueryClientProvider>,
  );
  return { ...view, client };
}
