import type { ReactNode } from 'react';
import { Spinner } from '../components/ui';
import { TitleBar } from './TitleBar';

/** The window's frame: its title bar over the current screen. */
export function AppFrame({ children }: { children: ReactNode }) {
  return (
    <div className="flex h-full flex-col">
      <TitleBar />
      <div className="min-h-0 flex-1">{children}</div>
    </div>
  );
}

export function Loading() {
  return (
    <div className="flex h-full items-center justify-center">
      <Spinner className="size-6 text-muted-foreground" />
    </div>
  );
}
