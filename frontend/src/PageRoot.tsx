import { StrictMode } from 'react';
import { App } from './App';
import { StartPhaseContext, type StartPhase } from './auth';
import { AppProviders } from './registry';

/**
 * The whole page. The build renders it into the page document and the page's
 * script hydrates that markup, so both must render exactly this tree.
 */
export function PageRoot({ startPhase }: { startPhase: StartPhase }) {
  return (
    <StrictMode>
      <StartPhaseContext.Provider value={startPhase}>
        <AppProviders>
          <App />
        </AppProviders>
      </StartPhaseContext.Provider>
    </StrictMode>
  );
}
