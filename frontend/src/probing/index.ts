export { PingProvider, usePing } from './PingProvider';
export { useNodeProbe } from './useNodeProbe';
export { routeProbeKey } from './route-key';
export { probeFailureReason } from './failure-reason';
export { probeReportResult } from './report-result';
export type { NodeProbe, NodeResult, PingContextValue, ProbeResult, ProbeStatus, RouteResults, RouteScanTarget } from './types';
