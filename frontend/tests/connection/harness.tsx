import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { ConnectionProvider, useConnection } from '../../src/connection';
import type { ConnectRequest } from '../../src/connection';
import type { SubscriptionNode } from '../../src/links';
import { SettingsProvider, type Settings } from '../../src/settings';
import { setFakeHandler } from '../../src/shell/browser';
import { service, subscription, tunnel, wireGuard } from '../routes/route-records';

// A scripted back end for the engine commands: each reply is a function of
// the call, so a test can make it fail, hang or change over time.

export type Script = (args: Record<string, unknown>) => unknown;

const engineCommands = [
  'connect', 'disconnect', 'connection_status', 'tunnel_stats', 'xray_start', 'xray_status', 'xray_stats',
] as const;
export type EngineCommand = (typeof engineCommands)[number];

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

export const handshake = { timeSinceLastHandshake: 2, txBytes: 100, rxBytes: 200, estimatedLoss: 0, estimatedRtt: 30 };
export const noHandshake = { ...handshake, timeSinceLastHandshake: -1 };

export function startFakeEngines() {
  const calls: { command: EngineCommand; args: Record<string, unknown> }[] = [];
  const scripts: Record<EngineCommand, Script> = {
    connect: () => '10.8.0.2',
    disconnect: () => null,
    connection_status: () => ({ connected: false, active: false, address: null }),
    tunnel_stats: () => handshake,
    xray_start: () => null,
    xray_status: () => ({ running: false, present: false }),
    xray_stats: () => ({ uplink: 10, downlink: 20 }),
  };
  for (const command of engineCommands) {
    setFakeHandler(command, (args) => {
      calls.push({ command, args });
      return scripts[command](args);
    });
  }
  return {
    calls,
    script(command: EngineCommand, reply: Script) {
      scripts[command] = reply;
    },
    count: (command: EngineCommand) => calls.filter((c) => c.command === command).length,
    argsOf: (command: EngineCommand) => calls.filter((c) => c.command === command).map((c) => c.args),
    /** Commands sent since the mark, in order. */
    since: (mark: number) => calls.slice(mark).map((c) => c.command),
  };
}
export type FakeEngines = ReturnType<typeof startFakeEngines>;

export async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** Lets pending replies settle without moving the clock. */
export const settle = () => advance(0);

export function renderConnection(settings: Partial<Settings> = {}) {
  localStorage.setItem('settings', JSON.stringify(settings));
  const wrapper = ({ children }: { children: ReactNode }) => (
    <SettingsProvider>
      <ConnectionProvider>{children}</ConnectionProvider>
    </SettingsProvider>
  );
  return renderHook(() => useConnection(), { wrapper });
}

type Node<E extends SubscriptionNode['engine']> = Extract<SubscriptionNode, { engine: E }>;

export const xrayNode: Node<'xray'> = {
  engine: 'xray', id: 'x1', name: 'Amsterdam 1', protocol: 'vless', config: { outbounds: [{ tag: 'proxy' }] },
};
export const wireGuardNode: Node<'wireguard'> = {
  engine: 'wireguard', id: 'w1', name: 'Node w1', protocol: 'wireguard', configText: '[Interface]\nPrivateKey = node\n',
};

export const wireGuardRequest: ConnectRequest = {
  kind: 'wireguard', service: service(5), connection: wireGuard(7, [70]), tunnel: tunnel(70),
};
export const nodeRequest = (node: SubscriptionNode): ConnectRequest => ({
  kind: 'subscription', service: service(6), connection: subscription(8), node,
});

/** Replies with each value in turn, then keeps repeating the last. */
export function inTurn(...values: unknown[]): Script {
  let next = 0;
  return () => {
    const value = values[Math.min(next, values.length - 1)];
    next += 1;
    if (value instanceof Error) throw value.message;
    return value;
  };
}

/**
 * Renders the controller, lets discovery find nothing, then installs `scripts`
 * and brings `request` up at once (the first sample shows traffic).
 */
export async function connected(
  engines: FakeEngines,
  request: ConnectRequest,
  scripts: Partial<Record<EngineCommand, Script>> = {},
) {
  const view = renderConnection();
  await settle();
  for (const [command, script] of Object.entries(scripts)) engines.script(command as EngineCommand, script);
  act(() => void view.result.current.connect(request));
  await settle();
  if (view.result.current.status !== 'connected') throw new Error(`not connected: ${view.result.current.status}`);
  return view;
}
