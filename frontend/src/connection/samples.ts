import { commandClient, type TunnelStats } from '../generated/commands';
import type { Engine } from './types';

/** One statistics sample in the tunnel's shape, whichever engine carries the connection. */
export async function statisticsSample(engine: Engine): Promise<TunnelStats> {
  if (engine === 'wireguard') return commandClient.tunnelStats();
  const { uplink, downlink } = await commandClient.xrayStats();
  return {
    // The core has no handshake: traffic coming back is the sign of a live route.
    timeSinceLastHandshake: downlink > 0 ? 0 : -1,
    txBytes: uplink,
    rxBytes: downlink,
    estimatedLoss: 0,
    estimatedRtt: 0,
  };
}

export interface Liveness {
  present: boolean;
  alive: boolean;
}

export async function livenessSample(engine: Engine): Promise<Liveness> {
  if (engine === 'wireguard') {
    const status = await commandClient.connectionStatus();
    return { present: status.connected, alive: status.active };
  }
  const status = await commandClient.xrayStatus();
  return { present: status.present, alive: status.running };
}

export function handshakeSeen(sample: TunnelStats): boolean {
  const since = sample.timeSinceLastHandshake;
  return typeof since === 'number' && Number.isFinite(since) && since >= 0;
}
