import { isRecord } from '../util/is-record';
import { getShell } from './index';

// The desktop shell's updater facility, as the page calls it. On the wire:
//
//   updater|check                  {}                 → null, or an update record
//                                                       {rid, version, currentVersion, body, date}
//   updater|download               {rid, channel}     → null once the package is downloaded and verified
//   updater|install                {rid}              → null once the downloaded package has run
//   updater|download_and_install   {rid, channel}     → null once the package has run
//
// `rid` names the update the shell holds since its check. While a download
// runs the shell emits on the event name given as `channel`:
//   {event: "Started", data: {contentLength}}   contentLength null or absent when not announced
//   {event: "Progress", data: {chunkLength}}    one per chunk written
//   {event: "Finished"}
// A failure (no manifest reachable, a signature that does not verify, an
// installer that fails) rejects with the shell's text.

/** An update the shell found and holds until it is installed. */
export interface UpdateRecord {
  readonly rid: number;
  readonly version: string;
  readonly currentVersion: string | null;
  /** Release notes. */
  readonly body: string | null;
  readonly date: string | null;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

const optionalText = (value: unknown) => (typeof value === 'string' ? value : null);
const finiteOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** The check's answer as a record; anything else in place of one is a failed check. */
export function readUpdateRecord(answer: unknown): UpdateRecord | null {
  if (answer === null || answer === undefined) return null;
  if (!isRecord(answer) || typeof answer.rid !== 'number' || typeof answer.version !== 'string') {
    throw new Error('the updater answered with something that is not an update');
  }
  return {
    rid: answer.rid,
    version: answer.version,
    currentVersion: optionalText(answer.currentVersion),
    body: optionalText(answer.body),
    date: optionalText(answer.date),
  };
}

/** One payload of the download channel; null for anything the page does not know. */
export function readDownloadEvent(payload: unknown): DownloadEvent | null {
  if (!isRecord(payload)) return null;
  const data = isRecord(payload.data) ? payload.data : {};
  switch (payload.event) {
    case 'Started':
      return { event: 'Started', data: { contentLength: finiteOrNull(data.contentLength) } };
    case 'Progress': {
      const chunkLength = finiteOrNull(data.chunkLength);
      return chunkLength === null ? null : { event: 'Progress', data: { chunkLength } };
    }
    case 'Finished':
      return { event: 'Finished' };
    default:
      return null;
  }
}

let lastChannel = 0;

/** Runs `operation` with a fresh event channel of its own, listened to until the operation ends. */
async function withChannel(
  operation: string,
  update: UpdateRecord,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const shell = getShell();
  const channel = `updater://download/${++lastChannel}`;
  const stop = await shell.listen<unknown>(channel, (payload) => {
    const event = readDownloadEvent(payload);
    if (event) onEvent(event);
  });
  try {
    await shell.facility('updater', operation, { rid: update.rid, channel });
  } finally {
    stop();
  }
}

export const updater = {
  check: async (): Promise<UpdateRecord | null> => readUpdateRecord(await getShell().facility('updater', 'check', {})),
  download: (update: UpdateRecord, onEvent: (event: DownloadEvent) => void) => withChannel('download', update, onEvent),
  install: async (update: UpdateRecord): Promise<void> => {
    await getShell().facility('updater', 'install', { rid: update.rid });
  },
  downloadAndInstall: (update: UpdateRecord, onEvent: (event: DownloadEvent) => void) =>
    withChannel('download_and_install', update, onEvent),
};

/** Restarts the program through the process facility; the back end's exit clean-up runs first. */
export async function restartProgram(): Promise<void> {
  await getShell().facility('process', 'restart', {});
}
