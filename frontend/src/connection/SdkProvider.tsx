import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useInitQuery } from '../api';
import { BrandConfig } from '../brand/brand';
import { commandClient, type SdkStatus } from '../generated/commands';
import { installerAddress } from './installer-address';

export interface SdkContextValue {
  /** The back end's answer, or null before the first one. */
  status: SdkStatus | null;
  /** Installed and recent enough for a WireGuard route. */
  ready: boolean;
  canInstall: boolean;
  installing: boolean;
  restartSuggested: boolean;
  refresh(): Promise<void>;
  /** Rejects with the back end's text when the install fails. */
  install(): Promise<void>;
}

const SdkContext = createContext<SdkContextValue | null>(null);

export function SdkProvider({ children }: { children: ReactNode }) {
  const init = useInitQuery();
  const [status, setStatus] = useState<SdkStatus | null>(null);
  const [installing, setInstalling] = useState(false);
  const [restartSuggested, setRestartSuggested] = useState(false);
  const asked = useRef(0);
  const answered = useRef(0);
  const running = useRef<Promise<void> | null>(null);

  const refresh = useCallback(async () => {
    // A late answer never replaces a newer one; a failure keeps what was known.
    const question = ++asked.current;
    try {
      const answer = await commandClient.sdkStatus();
      if (question > answered.current) {
        answered.current = question;
        setStatus(answer);
      }
    } catch {
      // the driver panel asks again
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const url = installerAddress(init.data, BrandConfig.api.platform, status?.arch);

  const install = useCallback((): Promise<void> => {
    // The installer is saved under one fixed name: a second request may not run beside the first.
    if (running.current) return running.current;
    const run = (async () => {
      setInstalling(true);
      try {
        await commandClient.installSdk(url ? { url } : {});
        setRestartSuggested(true);
        await refresh();
      } finally {
        setInstalling(false);
      }
    })();
    running.current = run;
    const release = () => {
      if (running.current === run) running.current = null;
    };
    run.then(release, release);
    return run;
  }, [url, refresh]);

  const value = useMemo<SdkContextValue>(
    () => ({
      status,
      ready: status !== null && status.installed && !status.outdated,
      canInstall: url !== null || status?.installerAvailable === true,
      installing,
      restartSuggested,
      refresh,
      install,
    }),
    [status, url, installing, restartSuggested, refresh, install],
  );
  return <SdkContext.Provider value={value}>{children}</SdkContext.Provider>;
}

export function useSdk(): SdkContextValue {
  const context = useContext(SdkContext);
  if (!context) throw new Error('useSdk must be used within SdkProvider');
  return context;
}
