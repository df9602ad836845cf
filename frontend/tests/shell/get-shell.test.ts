import { afterEach, describe, expect, it, vi } from 'vitest';
import { browserShell } from '../../src/shell/browser';
import type { QWebChannelConstructor } from '../../src/shell/qt-bridge';

afterEach(() => {
  delete window.qt;
  delete globalThis.QWebChannel;
  vi.resetModules();
});

describe('getShell', () => {
  it('uses the scripted back end when there is no web channel transport', async () => {
    const { getShell } = await import('../../src/shell');
    expect(getShell()).toBe(browserShell);
  });

  it('uses the web channel when the transport exists, and keeps that choice', async () => {
    const calls: string[] = [];
    const bridge = {
      call: (_id: string, _kind: string, name: string) => void calls.push(name),
      reply: { connect: () => {} },
      event: { connect: () => {} },
    };
    globalThis.QWebChannel = class {
      constructor(_t: unknown, ready: (c: { objects: Record<string, unknown> }) => void) {
        ready({ objects: { halvicor: bridge } });
      }
    } as QWebChannelConstructor;
    window.qt = { webChannelTransport: {} };

    const { getShell } = await import('../../src/shell');
    const shell = getShell();
    void shell.invoke('sdk_status');
    expect(calls).toEqual(['sdk_status']);
    expect(getShell()).toBe(shell);
  });
});
