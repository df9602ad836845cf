import { useState } from 'react';
import { Button } from '../components/ui';
import { commandClient } from '../generated/commands';
import { useI18n } from '../i18n';

/** Clears a network lock that a tunnel left behind; says so when it worked, nothing when it did not. */
export function ResetNetworkLock() {
  const { t } = useI18n();
  const [done, setDone] = useState(false);

  const reset = () => {
    setDone(false);
    commandClient.resetNetworkLock().then(
      () => setDone(true),
      () => {},
    );
  };

  return (
    <div className="flex flex-wrap items-center gap-3">
      <Button size="sm" variant="outline" data-testid="reset-network-lock" onClick={reset}>
        {t('settings.resetNetworkLock')}
      </Button>
      {done && (
        <span role="status" data-testid="reset-network-lock-done" className="text-sm text-green-600 dark:text-green-400">
          {t('settings.resetNetworkLockDone')}
        </span>
      )}
    </div>
  );
}
