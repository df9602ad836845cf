import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';
import type { ViewId } from './views';

export interface Navigation {
  view: ViewId;
  go(view: ViewId): void;
}

const NavigationContext = createContext<Navigation | null>(null);

/** The current view; it lives only in memory, so every start opens "connection". */
export function NavigationProvider({ children }: { children: ReactNode }) {
  const [view, go] = useState<ViewId>('connection');
  const value = useMemo<Navigation>(() => ({ view, go }), [view]);
  return <NavigationContext.Provider value={value}>{children}</NavigationContext.Provider>;
}

export function useNavigation(): Navigation {
  const context = useContext(NavigationContext);
  if (!context) throw new Error('useNavigation must be used within NavigationProvider');
  return context;
}
