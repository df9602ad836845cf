import type { Direction, Formatters, I18n } from '../i18n';
import type { ProbeResult } from '../probing';
import { isolateText } from '../util/bidi';
import { probeStatusLabel } from './probe-status';
import type { Tone } from './tones';

export interface ProbeLines {
  /** The round trip, else the status label. */
  main: string;
  tone: Tone;
  /** The status (when the round trip took the main line), the handshake and the loss. */
  detail: string;
}

type Texts = Pick<I18n, 't' | 'direction'>;
type Format = Pick<Formatters, 'ms' | 'percent'>;

// A value such as "21 ms" beside a Persian word would otherwise let the
// number and its unit drift apart in right-to-left text. The isolate takes the
// page's direction, so the figure reads as it does standing alone (the main
// line, the home screen's statistics).
const isolated = (value: string, direction: Direction) => isolateText(value, direction);

/** What the servers screen shows of a tunnel's latest probe result. */
export function probeLines(result: ProbeResult, { t, direction }: Texts, format: Format): ProbeLines {
  const label = probeStatusLabel(result.status);
  const status = t(label.key);
  const roundTrip = result.rttMs != null;
  let detail = roundTrip ? `${status} · ` : '';
  if (result.handshakeMs != null) detail += t('probe.handshake', { ms: isolated(format.ms(result.handshakeMs), direction) });
  if (result.loss != null) detail += ` · ${t('servers.loss', { percent: isolated(format.percent(result.loss), direction) })}`;
  return { main: roundTrip ? format.ms(result.rttMs) : status, tone: label.tone, detail };
}
