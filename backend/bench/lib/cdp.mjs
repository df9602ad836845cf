// Just enough of the remote-debugging protocol to read figures from a page:
// find the page target, evaluate expressions in it. Needs Node's WebSocket
// (node --experimental-websocket on Node 20).
import { setTimeout as sleep } from 'node:timers/promises';

/** The first page target on the port, once the engine lists one. */
export async function waitForPageTarget(port, { limitMs = 30_000, everyMs = 10, alive = () => true } = {}) {
  const deadline = Date.now() + limitMs;
  while (Date.now() < deadline) {
    if (!alive()) throw new Error('the program ended before it showed a page');
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = targets.find((t) => t.type === 'page' && t.webSocketDebuggerUrl);
      // Reached where it was asked for, which may stand in for the port the
      // engine listens on.
      if (page) {
        const url = new URL(page.webSocketDebuggerUrl);
        url.host = `127.0.0.1:${port}`;
        return { ...page, webSocketDebuggerUrl: url.href };
      }
    } catch {
      // not listening yet
    }
    await sleep(everyMs);
  }
  throw new Error(`no page on the remote-debugging port ${port}`);
}

export async function connectPage(target) {
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((done, fail) => {
    socket.addEventListener('open', done, { once: true });
    socket.addEventListener('error', () => fail(new Error('could not reach the page')), { once: true });
  });
  const waiting = new Map();
  let nextId = 0;
  socket.addEventListener('message', (message) => {
    const { id, result, error } = JSON.parse(message.data);
    const answer = waiting.get(id);
    if (!answer) return;
    waiting.delete(id);
    if (error) answer.fail(new Error(error.message));
    else answer.done(result);
  });
  const send = (method, params) =>
    new Promise((done, fail) => {
      const id = ++nextId;
      waiting.set(id, { done, fail });
      socket.send(JSON.stringify({ id, method, params }));
    });
  return {
    /** One command of the protocol; resolves its result. */
    command: send,
    /** The value of `expression` in the page; a promise is awaited. */
    async evaluate(expression) {
      const { result, exceptionDetails } = await send('Runtime.evaluate', {
        expression,
        awaitPromise: true,
        returnByValue: true,
      });
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
      return result.value;
    },
    close: () => socket.close(),
  };
}
