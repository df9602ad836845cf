import { getShell } from '.';

/** A named group of extensions offered by the file dialog ("Executable", ["exe"]). */
export interface FileFilter {
  name: string;
  /** Without the leading dot; letters and digits only. */
  extensions: string[];
}

function pathOrNull(answer: unknown): string | null {
  return typeof answer === 'string' && answer !== '' ? answer : null;
}

/** The system's dialog for one existing file; null when cancelled. */
export async function pickFile(filters: FileFilter[], title?: string): Promise<string | null> {
  return pathOrNull(await getShell().facility('dialog', 'open', { directory: false, multiple: false, filters, title }));
}

/** The system's dialog for one folder; null when cancelled. */
export async function pickFolder(title?: string): Promise<string | null> {
  return pathOrNull(await getShell().facility('dialog', 'open', { directory: true, multiple: false, title }));
}
