import { useState, type ComponentType, type ReactElement } from 'react';
import { AuthProvider } from '../../src/auth';
import type { Service } from '../../src/routes';
import type { RouteSelection } from '../../src/settings';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { ok, type Reply, type SeenRequest } from '../api/fake-service';
import { renderServers } from '../servers/render-servers';

// The account screen and its dialogs inside the page's providers, against a
// scripted account service.

export interface AccountWorld {
  services?: Service[];
  offers?: unknown;
  testConfig?: unknown;
  profile?: unknown;
  init?: unknown;
  /** Asked first; an answer here replaces the world's. */
  route?: (request: SeenRequest) => Reply | Promise<Reply> | undefined;
  selection?: Partial<RouteSelection>;
  locale?: 'en' | 'fa';
}

/** The world's answer to a request of the account side; undefined for any other. */
export function accountAnswer(world: AccountWorld, { method, path }: SeenRequest): Reply | undefined {
  if (path === '/migration') return ok(world.offers ?? {});
  if (path === '/test-config' && method === 'GET') return ok(world.testConfig ?? { enabled: true, types: [] });
  if (path === '/profile') return ok(world.profile ?? {});
  if (path === '/init') return ok(world.init ?? {});
  return undefined;
}

export async function renderAccount(ui: ReactElement, world: AccountWorld = {}) {
  const view = await renderServers(<AuthProvider>{ui}</AuthProvider>, {
    services: world.services,
    selection: world.selection,
    locale: world.locale,
    route: (request) => world.route?.(request) ?? accountAnswer(world, request),
  });
  const opened: string[] = [];
  setFakeFacilityHandler('opener', 'open_url', (args) => {
    opened.push(String(args.url));
    return null;
  });
  return { ...view, opened };
}

/** A dialog opened as a screen opens it, with a button that opens it again once closed. */
export function Reopenable({ dialog: Dialog }: { dialog: ComponentType<{ open: boolean; onOpenChange(open: boolean): void }> }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open again
      </button>
      <Dialog open={open} onOpenChange={setOpen} />
    </>
  );
}
