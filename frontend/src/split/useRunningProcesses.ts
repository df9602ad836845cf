import { useCallback, useEffect, useRef, useState } from 'react';
import { commandClient } from '../generated/commands';
import type { ProcessEntry } from '../generated/commands';

export interface RunningProcesses {
  /** The last answer; null before the first one. */
  processes: ProcessEntry[] | null;
  loading: boolean;
  refresh(): void;
}

/**
 * The running processes, asked for each time `open` becomes true and on
 * `refresh`. A failure counts as an empty list; only the newest request's
 * answer is kept, and the previous list stays while a request runs.
 */
export function useRunningProcesses(open: boolean): RunningProcesses {
  const [processes, setProcesses] = useState<ProcessEntry[] | null>(null);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);

  const refresh = useCallback(() => {
    const request = ++latest.current;
    setLoading(true);
    const settle = (answer: ProcessEntry[]) => {
      if (request !== latest.current) return;
      setProcesses(answer);
      setLoading(false);
    };
    commandClient.listProcesses().then(
      (answer) => settle(Array.isArray(answer) ? answer : []),
      () => settle([]),
    );
  }, []);

  useEffect(() => {
    if (open) refresh();
  }, [open, refresh]);

  // An answer that comes after the owner has gone is dropped.
  useEffect(() => () => void ++latest.current, []);

  return { processes, loading, refresh };
}
