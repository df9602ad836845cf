// A chunk of its own, loaded after the first paint: the error-reporting
// client is most of the page's script and the first paint needs none of it.
import { attachReporter } from './deferred-reports';
import { reportAppError, startErrorReports } from './error-reports';
import { startBrandAnalytics } from './start-analytics';

/** Error reports first, then usage events; events sent meanwhile wait for their client. */
export function startTelemetry(): void {
  startErrorReports();
  attachReporter(reportAppError);
  startBrandAnalytics();
}
