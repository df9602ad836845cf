import type { MessageKey } from '../i18n';
import type { ProbeStatus } from '../probing';
import type { Tone } from './tones';

export interface StatusLabel {
  key: MessageKey;
  tone: Tone;
}

const labels: Record<ProbeStatus, StatusLabel> = {
  COMPLETE: { key: 'probe.complete', tone: 'green' },
  DATA_PLANE_PENDING: { key: 'probe.testing', tone: 'muted' },
  DATA_PLANE_FAILED: { key: 'probe.dataPlaneFailed', tone: 'amber' },
  HANDSHAKE_TIMEOUT: { key: 'probe.handshakeTimeout', tone: 'red' },
  SETUP_FAILED: { key: 'probe.setupFailed', tone: 'red' },
};

/** The label and colour of a tunnel's probe status; a status this page does not know reads as a failure. */
export function probeStatusLabel(status: string): StatusLabel {
  return Object.prototype.hasOwnProperty.call(labels, status) ? labels[status as ProbeStatus] : labels.SETUP_FAILED;
}
