/** Where self-update stands. */
export type UpdatePhase = 'idle' | 'checking' | 'available' | 'downloading' | 'error';

export interface DownloadProgress {
  downloaded: number;
  /** Bytes announced by the server, or null when it announced none. */
  total: number | null;
}

/**
 * What the last finished check told the user: "upToDate" only when it
 * succeeded and found nothing, "failed" only when the user started it (the
 * check at start fails silently).
 */
export type CheckOutcome = 'upToDate' | 'failed' | null;

export interface UpdateState {
  phase: UpdatePhase;
  version: string | null;
  notes: string | null;
  error: string | null;
  progress: DownloadProgress;
  lastCheck: CheckOutcome;
}

export type UpdateAction =
  | { type: 'checking' }
  | { type: 'found'; version: string; notes: string | null }
  | { type: 'nothingFound' }
  | { type: 'checkFailed'; userStarted: boolean }
  | { type: 'downloading' }
  | { type: 'started'; contentLength: number | null }
  | { type: 'chunk'; length: number }
  | { type: 'failed'; message: string }
  | { type: 'dismissed' };

export const initialUpdateState: UpdateState = {
  phase: 'idle',
  version: null,
  notes: null,
  error: null,
  progress: { downloaded: 0, total: null },
  lastCheck: null,
};

export function updateReducer(state: UpdateState, action: UpdateAction): UpdateState {
  switch (action.type) {
    case 'checking':
      return { ...state, phase: 'checking', error: null, lastCheck: null };
    case 'found':
      return { ...state, phase: 'available', version: action.version, notes: action.notes };
    case 'nothingFound':
      return { ...state, phase: 'idle', lastCheck: 'upToDate' };
    case 'checkFailed':
      return { ...state, phase: 'idle', lastCheck: action.userStarted ? 'failed' : null };
    case 'downloading':
      return { ...state, phase: 'downloading', error: null, progress: { downloaded: 0, total: null } };
    case 'started':
      if (state.phase !== 'downloading') return state;
      return { ...state, progress: { downloaded: 0, total: action.contentLength } };
    case 'chunk':
      // A chunk that arrives after the download has ended changes nothing.
      if (state.phase !== 'downloading') return state;
      return { ...state, progress: { ...state.progress, downloaded: state.progress.downloaded + action.length } };
    case 'failed':
      return { ...state, phase: 'error', error: action.message };
    case 'dismissed':
      return { ...state, phase: 'idle' };
  }
}

/** The whole percentage downloaded, or null when the size was not announced. */
export function downloadedShare({ downloaded, total }: DownloadProgress): number | null {
  if (total === null || total <= 0) return null;
  return Math.min(100, Math.max(0, Math.floor((downloaded / total) * 100)));
}
