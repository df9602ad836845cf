import { rejectionText } from '../shell/types';

const reasonLength = 40;

/** A short reason for a failed node measurement, made from the failure's text. */
export function probeFailureReason(failure: unknown): string {
  const text = failure == null ? '' : rejectionText(failure);
  if (/timeout/i.test(text)) return 'timeout';
  if (/refused|reset|eof/i.test(text)) return 'refused';
  const cut = text.lastIndexOf(': ');
  const tail = cut < 0 ? text : text.slice(cut + 2);
  // By code points, so a cut never splits a character in two.
  const reason = Array.from(tail).slice(0, reasonLength).join('');
  return reason || 'failed';
}
