import type { ProcessEntry } from '../generated/commands';

/** The processes whose name or path holds `search` (trimmed, in any letter case). */
export function searchProcesses(processes: readonly ProcessEntry[], search: string): ProcessEntry[] {
  const wanted = search.trim().toLowerCase();
  return processes.filter(
    (process) => process.name.toLowerCase().includes(wanted) || (process.path ?? '').toLowerCase().includes(wanted),
  );
}

/** What choosing a process adds: its path, or its name when the system did not reveal the path. */
export const processEntry = (process: ProcessEntry) => process.path || process.name;
