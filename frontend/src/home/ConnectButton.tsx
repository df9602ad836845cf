import { PowerIcon } from 'lucide-react';
import { cn, Spinner } from '../components/ui';
import { useI18n } from '../i18n';

export interface ConnectButtonProps {
  connected: boolean;
  busy: boolean;
  disabled: boolean;
  onClick(): void;
}

export function ConnectButton({ connected, busy, disabled, onClick }: ConnectButtonProps) {
  const { t } = useI18n();
  const label = t(connected ? 'home.connected' : 'home.tapToConnect');
  return (
    <div className="relative flex size-[15.5rem] items-center justify-center">
      {connected && <div aria-hidden="true" className="absolute inset-0 rounded-full bg-primary opacity-20 blur-2xl" />}
      <div
        aria-hidden="true"
        className={cn(
          'absolute size-[13.5rem] rounded-full border-2',
          connected ? 'border-primary' : 'border-border',
          busy && 'animate-pulse border-primary',
        )}
      />
      <button
        type="button"
        data-testid="connect-button"
        aria-label={label}
        aria-pressed={connected}
        aria-busy={busy}
        disabled={busy || disabled}
        onClick={onClick}
        className={cn(
          'relative flex size-[11rem] items-center justify-center rounded-full shadow-lg outline-none transition-colors',
          'focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background',
          'disabled:cursor-not-allowed disabled:opacity-60',
          connected ? 'bg-primary text-primary-foreground' : 'bg-muted text-muted-foreground hover:bg-accent',
        )}
      >
        {busy ? <Spinner className="size-14" /> : <PowerIcon aria-hidden="true" className="size-16" strokeWidth={2.25} />}
      </button>
    </div>
  );
}
