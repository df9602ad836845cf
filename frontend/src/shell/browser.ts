import { browserFacility, resetBrowserFacilities } from './browser-facilities';
import { createListeners } from './listeners';
import { rejectionText, type ShellAdapter } from './types';

// A scripted stand-in for the back end, so the page runs in a plain browser
// and in tests; HTTP and the store are the browser's own. Arguments and
// replies pass through JSON as they would over the bridge.

export type FakeHandler = (args: Record<string, unknown>) => unknown;

const commands = new Map<string, FakeHandler>();
const facilities = new Map<string, FakeHandler>();
const listeners = createListeners();

export function setFakeHandler(command: string, handler: FakeHandler): void {
  commands.set(command, handler);
}

export function setFakeFacilityHandler(
  facility: string,
  operation: string,
  handler: FakeHandler,
): void {
  facilities.set(`${facility}|${operation}`, handler);
}

export function emitFakeEvent(name: string, payload: unknown): void {
  listeners.emit(name, JSON.parse(JSON.stringify(payload ?? null)));
}

/** Forgets every handler and listener, and empties the in-memory stores. */
export function resetFakeBackEnd(): void {
  commands.clear();
  facilities.clear();
  listeners.clear();
  resetBrowserFacilities();
}

async function run<T>(
  handler: FakeHandler | undefined,
  missing: string,
  args: Record<string, unknown> | undefined,
): Promise<T> {
  if (!handler) throw missing;
  try {
    const reply = await handler(JSON.parse(JSON.stringify(args ?? {})));
    return JSON.parse(JSON.stringify(reply ?? null)) as T;
  } catch (reason) {
    throw rejectionText(reason);
  }
}

export const browserShell: ShellAdapter = {
  invoke: (command, args) => run(commands.get(command), `unknown command ${command}`, args),
  facility: (facility, operation, args) => {
    const name = `${facility}|${operation}`;
    // A scripted handler wins over the browser's own HTTP and store.
    const handler = facilities.get(name) ?? browserFacility(name);
    return run(handler, `not available in the browser: ${name}`, args);
  },
  listen: (event, handler) =>
    Promise.resolve(listeners.add(event, handler as (payload: unknown) => void)),
};
