// The few parts of Qt's qwebchannel.js the page uses. The Qt side injects
// that script at document creation; it is not part of this bundle.

export interface QtSignal<Args extends unknown[]> {
  connect(handler: (...args: Args) => void): void;
}

/** The object the back end registers on the channel as "halvicor". */
export interface HalvicorBridge {
  /** kind "command": name is the command; kind "facility": name is "facility|operation". */
  call(id: string, kind: 'command' | 'facility', name: string, argsJson: string): void;
  /** ok: payloadJson is the reply; not ok: payloadJson is a JSON string with the rejection text. */
  reply: QtSignal<[id: string, ok: boolean, payloadJson: string]>;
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
