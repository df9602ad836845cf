import type { MessageKey } from '../i18n';
import type { CheckOutcome, UpdatePhase } from '../update';

/** The text beside "Check for updates", or null for none. */
export function updateStatusKey(configured: boolean, phase: UpdatePhase, lastCheck: CheckOutcome): MessageKey | null {
  if (!configured) return 'update.notConfigured';
  if (phase === 'available') return 'update.available';
  if (phase !== 'idle') return null;
  if (lastCheck === 'upToDate') return 'update.upToDate';
  if (lastCheck === 'failed') return 'update.checkFailed';
  return null;
}
