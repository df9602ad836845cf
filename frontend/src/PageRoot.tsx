import { StrictMode, useEffect } from 'react';
import { App } from './App';
import { AppProviders } from './registry';

interface PageRootProps {
  /** Called once the page has rendered and every part of it has started. */
  onStarted?: () => void;
}

/**
 * The whole page. The build renders it into the page document and the page's
 * script hydrates that markup, so both must render exactly this tree.
 */
export function PageRoot({ onStarted }: PageRootProps) {
  // The parts' own effects run first.
  useEffect(() => onStarted?.(), [onStarted]);
  return (
    <StrictMode>
      <AppProviders>
        <App />
      </AppProviders>
    </StrictMode>
  );
}
