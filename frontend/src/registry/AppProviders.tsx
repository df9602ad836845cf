import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { createQueryClient } from '../api';
import { providers } from './providers';

/** Everything around `App`: the query cache, then the registered providers, outermost first. */
export function AppProviders({ children, queryClient }: { children: ReactNode; queryClient?: QueryClient }) {
  const [client] = useState(() => queryClient ?? createQueryClient());
  const wrapped = providers.reduceRight<ReactNode>((inner, Provider) => <Provider>{inner}</Provider>, children);
  return <QueryClientProvider client={client}>{wrapped}</QueryClientProvider>;
}
