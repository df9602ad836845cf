import type { ComponentType, ReactNode } from 'react';
import { AuthProvider } from '../auth';
import { ConnectionProvider, SdkProvider } from '../connection';
import { I18nProvider, TextDirection } from '../i18n';
import { NavigationProvider } from '../navigation';
import { PingProvider } from '../probing';
import { SettingsProvider } from '../settings';
import { UpdateProvider } from '../update';

export type Provider = ComponentType<{ children: ReactNode }>;

// Kept apart from the screens, so the first chunk of the page, which holds the
// providers, need not hold every screen.

/** The providers around `App` inside the query cache, outermost first; each may use every provider before it. */
export const providers: readonly Provider[] = [
  I18nProvider,
  TextDirection,
  SettingsProvider,
  AuthProvider,
  SdkProvider,
  ConnectionProvider,
  PingProvider,
  NavigationProvider,
  UpdateProvider,
];
