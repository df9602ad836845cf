import { cn } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import type { ProbeResult } from '../probing';
import { probeLines } from './probe-lines';
import { toneClass } from './tones';

/** A tunnel's latest measurement on the servers screen, or "Not tested". */
export function ProbeResultView({ result }: { result: ProbeResult | undefined }) {
  const i18n = useI18n();
  const format = useFormatters();
  if (!result) {
    return (
      <span data-testid="probe-result" className="text-xs text-muted-foreground">
        {i18n.t('servers.untested')}
      </span>
    );
  }
  const lines = probeLines(result, i18n, format);
  return (
    <span data-testid="probe-result" className="flex flex-col items-end">
      <span data-testid="probe-main" className={cn('text-sm font-medium tabular-nums', toneClass[lines.tone])}>
        {lines.main}
      </span>
      {lines.detail && (
        <span data-testid="probe-detail" className="whitespace-pre text-[0.7rem] text-muted-foreground">
          {lines.detail}
        </span>
      )}
    </span>
  );
}
