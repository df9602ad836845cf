// The few parts of Qt's qwebchannel.js the page uses. The Qt side injects
// that script at document creation; it is not part of this bundle.

export interface QtSignal<Args extends unknown[]> {
  connect(handler: (...args: Args) => void): void;
}

/**
 * One call's answer. ok: payloadJson is the reply; not ok: payloadJson is a
 * JSON string with the rejection text.
 */
export type BridgeAnswer = [ok: boolean, payloadJson: string];

/** The object the back end registers on the channel as "halvicor". */
export interface HalvicorBridge {
  /**
   * kind "command": name is the command; kind "facility": name is "facility|operation".
   * `returned` receives what the call returned: its answer when the back end
   * gave it at once, or null when the answer follows by `reply`.
   */
  call(
    id: string,
    kind: 'command' | 'facility',
    name: string,
    argsJson: string,
    returned: (answer: BridgeAnswer | null) => void,
  ): void;
  /** The answer of a call that returned null, with that call's id. */
  reply: QtSignal<[id: string, ...answer: BridgeAnswer]>;
  event: QtSignal<[name: string, payloadJson: string]>;
}

export interface QWebChannelLike {
  objects: Record<string, unknown>;
}

export type QWebChannelConstructor = new (
  transport: unknown,
  ready: (channel: QWebChannelLike) => void,
) => unknown;

export const bridgeObjectName = 'halvicor';

declare global {
  interface Window {
    qt?: { webChannelTransport?: unknown };
  }
  // eslint-disable-next-line no-var
  var QWebChannel: QWebChannelConstructor | undefined;
}
