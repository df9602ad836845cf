import type { EventName, EventPayloads } from '../generated/commands';
import { getShell } from './index';

/**
 * Subscribes to a back-end event and answers the function that undoes it.
 * The subscription completes later; when it is undone before that, it is
 * undone as soon as it completes, so no handler outlives its owner. A
 * subscription that fails leaves the owner without the event.
 */
export function listenWhileMounted<E extends EventName>(
  event: E,
  handler: (payload: EventPayloads[E]) => void,
): () => void {
  let undone = false;
  let unlisten: (() => void) | undefined;
  getShell()
    .listen<EventPayloads[E]>(event, handler)
    .then(
      (stop) => {
        if (undone) stop();
        else unlisten = stop;
      },
      () => {},
    );
  return () => {
    undone = true;
    unlisten?.();
  };
}
