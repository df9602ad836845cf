import { createContext, useCallback, useContext, useEffect, useMemo, useReducer, useRef, type ReactNode } from 'react';
import { BrandConfig } from '../brand/brand';
import { rejectionText } from '../shell/types';
import { restartProgram, updater, type UpdateRecord } from '../shell/updater';
import { reportAppError } from '../telemetry';
import { initialUpdateState, updateReducer, type UpdateState } from './update-state';

export interface UpdateContextValue extends UpdateState {
  /** Self-update is configured when the brand names at least one manifest address. */
  configured: boolean;
  /** A check the user asked for; its failure is shown. */
  check(): Promise<void>;
  /** Downloads, verifies and installs the held update, then restarts the program. */
  installAndRelaunch(): Promise<void>;
  dismiss(): void;
}

const UpdateContext = createContext<UpdateContextValue | null>(null);

export function UpdateProvider({ children }: { children: ReactNode }) {
  const configured = BrandConfig.updater.endpoints.length > 0;
  const [state, dispatch] = useReducer(updateReducer, initialUpdateState);
  const held = useRef<UpdateRecord | null>(null);
  // One thing at a time: a check while an update downloads would hide the
  // download's progress and offer the update it is installing.
  const busy = useRef(false);

  const runCheck = useCallback(
    async (userStarted: boolean) => {
      if (!configured || busy.current) return;
      busy.current = true;
      dispatch({ type: 'checking' });
      try {
        const update = await updater.check();
        held.current = update;
        if (update) dispatch({ type: 'found', version: update.version, notes: update.body });
        else dispatch({ type: 'nothingFound' });
      } catch (error) {
        console.error('update check failed', error);
        dispatch({ type: 'checkFailed', userStarted });
      } finally {
        busy.current = false;
      }
    },
    [configured],
  );

  useEffect(() => {
    void runCheck(false);
  }, [runCheck]);

  const check = useCallback(() => runCheck(true), [runCheck]);

  const installAndRelaunch = useCallback(async () => {
    const update = held.current;
    if (!update || busy.current) return;
    busy.current = true;
    dispatch({ type: 'downloading' });
    try {
      await updater.downloadAndInstall(update, (event) => {
        if (event.event === 'Started') dispatch({ type: 'started', contentLength: event.data.contentLength });
        else if (event.event === 'Progress') dispatch({ type: 'chunk', length: event.data.chunkLength });
      });
      await restartProgram();
    } catch (error) {
      reportAppError(error, { source: 'updater', operation: 'install' });
      dispatch({ type: 'failed', message: rejectionText(error) });
    } finally {
      busy.current = false;
    }
  }, []);

  const dismiss = useCallback(() => dispatch({ type: 'dismissed' }), []);

  const value = useMemo<UpdateContextValue>(
    () => ({ ...state, configured, check, installAndRelaunch, dismiss }),
    [state, configured, check, installAndRelaunch, dismiss],
  );
  return <UpdateContext.Provider value={value}>{children}</UpdateContext.Provider>;
}

export function useUpdate(): UpdateContextValue {
  const context = useContext(UpdateContext);
  if (!context) throw new Error('useUpdate must be used within UpdateProvider');
  return context;
}
