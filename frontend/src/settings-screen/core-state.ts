import type { CoreStatus } from '../generated/commands';
import { rejectionText } from '../shell/types';

/** A core that reports no version did not really answer: it counts as unavailable. */
export const coreReady = (status: CoreStatus) => status.present && status.version.trim() !== '';

/** A failed question counts as a core that is not there, with the failure's text. */
export function coreStatusOfFailure(reason: unknown): CoreStatus {
  return { present: false, version: '', path: '', error: rejectionText(reason) };
}
