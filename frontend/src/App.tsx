import { useEffect, useState } from 'react';
import { BrandConfig } from './brand/brand';
import { BrandLogo } from './brand/BrandLogo';
import { commandClient } from './generated/commands';
import { rejectionText } from './shell/types';

type LogPath = { state: 'loading' } | { state: 'ready'; path: string } | { state: 'failed'; reason: string };

export function App() {
  const [logPath, setLogPath] = useState<LogPath>({ state: 'loading' });

  useEffect(() => {
    let current = true;
    commandClient.logFilePath().then(
      (path) => current && setLogPath({ state: 'ready', path }),
      (reason: unknown) => current && setLogPath({ state: 'failed', reason: rejectionText(reason) }),
    );
    return () => {
      current = false;
    };
  }, []);

  return (
    <main className="flex h-full flex-col items-center justify-center gap-4 bg-background p-6 text-foreground">
      <BrandLogo className="size-16" />
      <h1 data-testid="app-name" className="text-3xl font-semibold">
        {BrandConfig.productName}
      </h1>
      {logPath.state === 'ready' && (
        <p data-testid="log-path" dir="ltr" className="break-all font-mono text-sm text-muted-foreground">
          {logPath.path}
        </p>
      )}
      {logPath.state === 'failed' && (
        <p data-testid="log-path-error" className="text-sm text-destructive">
          Log file path unavailable: {logPath.reason}
        </p>
      )}
    </main>
  );
}
