import { handshakeSeen, statisticsSample } from './samples';
import type { Engine } from './types';

export const handshakeWaitMs = 15_000;
export const handshakePollMs = 500;

export class HandshakeFailure extends Error {
  constructor() {
    super(`no handshake within ${handshakeWaitMs} ms`);
    this.name = 'HandshakeFailure';
  }
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Polls the engine's statistics until traffic really flows (for the Xray core:
 * until something has come back). False at the deadline or once the attempt
 * no longer counts.
 */
export async function waitForHandshake(engine: Engine, stillCurrent: () => boolean): Promise<boolean> {
  const began = performance.now();
  while (performance.now() - began < handshakeWaitMs) {
    if (!stillCurrent()) return false;
    try {
      if (handshakeSeen(await statisticsSample(engine))) return true;
    } catch {
      // one failed sample does not end the wait
    }
    await sleep(handshakePollMs);
  }
  return false;
}
