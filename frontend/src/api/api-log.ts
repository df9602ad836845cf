import { commandClient } from '../generated/commands';

/** A token as it may appear in a log line: its length only. */
export function tokenShown(token: unknown): string {
  return typeof token === 'string' ? `${token.length}ch` : `MISSING(${typeof token})`;
}

/** One line of the client's traffic: on the console and in the program's log. */
export function apiLog(text: string): void {
  console.info(`api: ${text}`);
  commandClient.logLine({ message: text }).catch(() => {
    // the log line is lost; the request goes on
  });
}
