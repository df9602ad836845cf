import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { onSessionChange } from '../api';
import { useSettings } from '../settings';
import { listenWhileMounted } from '../shell/listen-while-mounted';
import { RouteScanner } from './route-scanner';
import type { PingContextValue } from './types';

const PingContext = createContext<PingContextValue | null>(null);

/** Holds the route results for every screen, so a scan started on one shows on all. */
export function PingProvider({ children }: { children: ReactNode }) {
  const { settings } = useSettings();
  const [scanner] = useState(() => new RouteScanner());
  // A new one's first snapshot is also the one the page document was built with.
  const snapshot = useSyncExternalStore(scanner.subscribe, scanner.getSnapshot, scanner.getSnapshot);

  // Before any handler of this render can start a scan.
  useLayoutEffect(() => {
    scanner.settings = settings;
  }, [scanner, settings]);

  useEffect(() => onSessionChange((session) => session || scanner.forget()), [scanner]);

  // Without the event the scan's reply still brings every result.
  useEffect(() => listenWhileMounted('probe-result', scanner.receive), [scanner]);

  const value = useMemo(() => ({ ...snapshot, scan: scanner.scan }), [snapshot, scanner]);
  return <PingContext.Provider value={value}>{children}</PingContext.Provider>;
}

export function usePing(): PingContextValue {
  const context = useContext(PingContext);
  if (!context) throw new Error('usePing must be used within PingProvider');
  return context;
}
