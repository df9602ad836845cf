import { DirectionProvider } from '@radix-ui/react-direction';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { createQueryClient } from '../api';
import { AuthProvider } from '../auth';
import { ConnectionProvider, SdkProvider } from '../connection';
import { I18nProvider, useI18n } from '../i18n';
import { NavigationProvider } from '../navigation';
import { PingProvider } from '../probing';
import { SettingsProvider } from '../settings';
import { UpdateProvider } from '../update';

function TextDirection({ children }: { children: ReactNode }) {
  const { direction } = useI18n();
  return <DirectionProvider dir={direction}>{children}</DirectionProvider>;
}

/** Everything around `App`, outermost first; each provider may use those outside it. */
export function AppProviders({ children, queryClient }: { children: ReactNode; queryClient?: QueryClient }) {
  const [client] = useState(() => queryClient ?? createQueryClient());
  return (
    <QueryClientProvider client={client}>
      <I18nProvider>
        <TextDirection>
          <SettingsProvider>
            <AuthProvider>
              <SdkProvider>
                <ConnectionProvider>
                  <PingProvider>
                    <NavigationProvider>
                      <UpdateProvider>{children}</UpdateProvider>
                    </NavigationProvider>
                  </PingProvider>
                </ConnectionProvider>
              </SdkProvider>
            </AuthProvider>
          </SettingsProvider>
        </TextDirection>
      </I18nProvider>
    </QueryClientProvider>
  );
}
