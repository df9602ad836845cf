import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { onSessionEnding } from '../api';
import { useSettings } from '../settings';
import { ConnectionController } from './controller';
import type { ConnectionContextValue } from './types';

const ConnectionContext = createContext<ConnectionContextValue | null>(null);

export function ConnectionProvider({ children }: { children: ReactNode }) {
  const { settings } = useSettings();
  const [controller] = useState(() => new ConnectionController());
  // A new one's first snapshot is also the one the page document was built with.
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);

  // Before any handler of this render can call connect.
  useLayoutEffect(() => {
    controller.settings = settings;
  }, [controller, settings]);

  useEffect(() => {
    void controller.discover();
    return () => controller.dispose();
  }, [controller]);

  useEffect(() => onSessionEnding(controller.endAccount), [controller]);

  const value = useMemo(
    () => ({ ...snapshot, connect: controller.connect, disconnect: controller.disconnect }),
    [snapshot, controller],
  );
  return <ConnectionContext.Provider value={value}>{children}</ConnectionContext.Provider>;
}

export function useConnection(): ConnectionContextValue {
  const context = useContext(ConnectionContext);
  if (!context) throw new Error('useConnection must be used within ConnectionProvider');
  return context;
}
