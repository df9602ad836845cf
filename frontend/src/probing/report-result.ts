import type { ProbeStatus } from './types';

/** The `result` word of a test report for a route's final status. */
export function probeReportResult(status: ProbeStatus): 'ok' | 'dns_fail' | 'timeout' {
  if (status === 'COMPLETE') return 'ok';
  if (status === 'SETUP_FAILED') return 'dns_fail';
  return 'timeout';
}
