/** The page's only way to reach the back end and the desktop facilities. */
export interface ShellAdapter {
  /** Runs a back-end command; rejects with the back end's text (a plain string). */
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Subscribes to a back-end event; resolves to the unsubscribe function. */
  listen<T>(event: string, handler: (payload: T) => void): Promise<() => void>;
  /** Runs an operation of a desktop facility (window, dialog, store, ...). */
  facility<T>(facility: string, operation: string, args?: Record<string, unknown>): Promise<T>;
}

/** Rejections cross the bridge as text; anything else thrown is reduced to its message. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
