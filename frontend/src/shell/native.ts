import { createListeners } from './listeners';
import {
  bridgeObjectName,
  type BridgeAnswer,
  type HalvicorBridge,
  type QWebChannelConstructor,
} from './qt-bridge';
import { rejectionText, type ShellAdapter } from './types';

interface Pending {
  resolve: (payload: unknown) => void;
  reject: (text: string) => void;
}

type Send = (bridge: HalvicorBridge) => void;

/** The adapter inside the program: every call goes over the Qt web channel. */
export function createNativeShell(
  transport: unknown,
  Channel: QWebChannelConstructor | undefined,
): ShellAdapter {
  const pending = new Map<string, Pending>();
  const listeners = createListeners();
  // Calls are numbered under a mark of this document's own. The back end's
  // reply signal reaches whichever document shows when a later answer is
  // sent, so after a reload an answer to the old document's call must not
  // settle the new document's call that happens to have the same number.
  const idMark = crypto.randomUUID();
  let nextId = 0;
  let bridge: HalvicorBridge | undefined;
  let failure: string | undefined;
  // Calls made before the channel is up wait here, in order.
  let queued: Send[] = [];

  function onReply(id: string, ok: boolean, payloadJson: string): void {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let payload: unknown;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      call.reject(ok ? `malformed reply: ${payloadJson}` : payloadJson);
      return;
    }
    if (ok) call.resolve(payload);
    else call.reject(typeof payload === 'string' ? payload : payloadJson);
  }

  function onEvent(name: string, payloadJson: string): void {
    let payload: unknown;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      console.error(`dropped event ${name}: malformed payload`);
      return;
    }
    listeners.emit(name, payload);
  }

  function fail(text: string): void {
    failure = text;
    for (const [, call] of pending) call.reject(text);
    pending.clear();
    queued = [];
  }

  if (!Channel) {
    fail('the web channel script is not loaded');
  } else {
    new Channel(transport, (channel) => {
      const object = channel.objects[bridgeObjectName] as HalvicorBridge | undefined;
      if (!object) {
        fail(`the web channel has no "${bridgeObjectName}" object`);
        return;
      }
      object.reply.connect(onReply);
      object.event.connect(onEvent);
      bridge = object;
      for (const send of queued) send(object);
      queued = [];
    });
  }

  function call<T>(
    kind: 'command' | 'facility',
    name: string,
    args: Record<string, unknown> | undefined,
  ): Promise<T> {
    if (failure) return Promise.reject(failure);
    let argsJson: string;
    try {
      argsJson = JSON.stringify(args ?? {});
    } catch (error) {
      return Promise.reject(rejectionText(error));
    }
    const id = `${idMark}.${++nextId}`;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve: resolve as (payload: unknown) => void, reject });
      // An answer the back end gives at once comes back as the call's own
      // return; only one that comes later takes the reply signal.
      const returned = (answer: BridgeAnswer | null) => {
        if (answer) onReply(id, ...answer);
      };
      const send: Send = (b) => b.call(id, kind, name, argsJson, returned);
      if (bridge) send(bridge);
      else queued.push(send);
    });
  }

  return {
    invoke: (command, args) => call('command', command, args),
    facility: (facility, operation, args) => call('facility', `${facility}|${operation}`, args),
    listen: (event, handler) =>
      Promise.resolve(listeners.add(event, handler as (payload: unknown) => void)),
  };
}
