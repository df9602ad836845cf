import { useConnection } from '../connection';
import { cn } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';

const looks: Record<string, { dot: string; label: MessageKey }> = {
  connected: { dot: 'bg-green-500', label: 'home.connected' },
  connecting: { dot: 'animate-pulse bg-amber-500', label: 'home.connecting' },
  disconnecting: { dot: 'animate-pulse bg-amber-500', label: 'home.disconnecting' },
};
const idle = { dot: 'bg-muted-foreground', label: 'home.disconnected' } as const;

/** The connection's state in a word, with a coloured dot. */
export function StatusPill() {
  const { t } = useI18n();
  const { status } = useConnection();
  const look = looks[status] ?? idle;
  return (
    <div
      data-testid="status-pill"
      data-status={status}
      className="flex items-center gap-2 rounded-full bg-sidebar-accent px-3 py-1.5 text-xs font-medium"
    >
      <span aria-hidden="true" className={cn('size-2 shrink-0 rounded-full', look.dot)} />
      {t(look.label)}
    </div>
  );
}
