import { browserShell } from './browser';
import { createNativeShell } from './native';
import type { ShellAdapter } from './types';

export type { ShellAdapter } from './types';

let shell: ShellAdapter | undefined;

/** The adapter for where the page runs, chosen on first use. */
export function getShell(): ShellAdapter {
  shell ??= pick();
  return shell;
}

function pick(): ShellAdapter {
  const transport = window.qt?.webChannelTransport;
  // Inside the program the transport is always there; without it this is a
  // plain browser (or a test) and the scripted back end answers.
  if (transport) return createNativeShell(transport, globalThis.QWebChannel);
  return browserShell;
}
