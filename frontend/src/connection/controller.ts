import { errorMessageKey } from '../api';
import { commandClient, type TunnelStats } from '../generated/commands';
import { tunInterface } from '../links';
import { defaultSettings, type Settings } from '../settings';
import { reportAppError, trackEvent } from '../telemetry';
import { readActiveRoute, removeActiveRoute, writeActiveRoute } from './active-route';
import { bringUp } from './bring-up';
import { HandshakeFailure, waitForHandshake } from './handshake-wait';
import { Monitor, type StillCurrent } from './monitor';
import { engineOf, routeFromRequest } from './route';
import { livenessSample, statisticsSample } from './samples';
import { TrafficMeter, zeroRate } from './traffic-meter';
import type { ConnectionSnapshot, ConnectRequest, Engine } from './types';

export const badLivenessLimit = 3;
export const stallLimit = 3;

const idle: ConnectionSnapshot = {
  status: 'idle',
  route: null,
  connectedSince: null,
  address: null,
  stats: null,
  trafficRate: zeroRate,
  trafficHistory: [],
  error: null,
};

const ignore = () => {};
const takeDown = () => commandClient.disconnect().then(ignore, ignore);

/**
 * The page's one owner of the connection. Every connect, disconnect and drop
 * raises `generation`; work begun under an older generation stops without
 * touching the state.
 */
export class ConnectionController {
  private snapshot: ConnectionSnapshot = idle;
  private readonly listeners = new Set<() => void>();
  private generation = 0;
  private readonly meter = new TrafficMeter();
  private readonly monitor = new Monitor();
  private previousXray: { up: number; down: number } | null = null;
  private stalls = 0;
  private badLiveness = 0;
  /** An engine came up for an overtaken attempt while a newer attempt was still on its way. */
  private strayEngine = false;
  settings: Settings = defaultSettings();

  getSnapshot = (): ConnectionSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<ConnectionSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of this.listeners) listener();
  }

  connect = async (request: ConnectRequest): Promise<void> => {
    const attempt = ++this.generation;
    const stillCurrent = () => this.generation === attempt;
    const settings = this.settings;
    const route = routeFromRequest(request);
    const engine = engineOf(request);
    this.monitor.stop();
    this.meter.reset();
    this.set({ status: 'connecting', route, error: null, stats: null, trafficRate: zeroRate, trafficHistory: [] });
    trackEvent('vpn_connect_attempt', { engine });
    try {
      const up = await bringUp(request, settings, stillCurrent);
      if (up.outcome === 'overtaken') {
        if (up.started) this.disownEngine();
        return;
      }
      this.strayEngine = false;
      this.set({ address: up.address });
      const seen = await waitForHandshake(engine, stillCurrent);
      if (!stillCurrent()) return;
      if (!seen) {
        await takeDown();
        throw new HandshakeFailure();
      }
      const since = Date.now();
      this.set({ status: 'connected', connectedSince: since });
      writeActiveRoute({ route, since });
      this.startMonitor(engine);
      trackEvent('vpn_connected', { engine });
    } catch (failure) {
      if (!stillCurrent()) return;
      reportAppError(failure, { source: 'vpn', operation: 'connect', engine });
      if (this.strayEngine) {
        this.strayEngine = false;
        void takeDown();
      }
      this.returnToIdle();
      this.set({ error: failure instanceof HandshakeFailure ? 'home.handshakeFailed' : errorMessageKey(failure) });
      trackEvent('vpn_connect_failed', { engine });
      throw failure;
    }
  };

  disconnect = async (): Promise<void> => {
    const own = ++this.generation;
    this.strayEngine = false;
    this.monitor.stop();
    this.set({ status: 'disconnecting' });
    trackEvent('vpn_disconnect');
    await takeDown();
    if (this.generation === own) this.returnToIdle();
  };

  /**
   * The account is ending: whatever carries its traffic goes down as with a
   * disconnect, and nothing of the connection (route, figures, last failure)
   * is left for the next account. With nothing up on the page the back end is
   * still asked, since it alone knows an engine the page never saw come up.
   */
  endAccount = async (): Promise<void> => {
    if (this.snapshot.status === 'idle') {
      this.generation += 1;
      await takeDown();
    } else {
      await this.disconnect();
    }
    this.generation += 1;
    this.returnToIdle(null);
  };

  /** Looks for a connection the back end still holds, as when the page (re)loads. */
  discover = async (): Promise<void> => {
    const before = this.generation;
    const [tunnel, xray] = await Promise.all([
      commandClient.connectionStatus().catch(() => null),
      commandClient.xrayStatus().catch(() => null),
    ]);
    // The user may have begun an attempt meanwhile; that one wins.
    if (this.generation !== before) return;
    const engine: Engine | null = tunnel?.connected ? 'wireguard' : xray?.running ? 'subscription' : null;
    if (!engine) {
      removeActiveRoute();
      return;
    }
    const stored = readActiveRoute();
    this.set({
      status: 'connected',
      address: engine === 'wireguard' ? (tunnel?.address ?? null) : tunInterface.shownAddress,
      route: stored.route?.kind === engine ? stored.route : null,
      connectedSince: stored.since ?? Date.now(),
    });
    this.startMonitor(engine);
  };

  /** The provider is going away: nothing of its work may touch the state any more. */
  dispose(): void {
    this.generation += 1;
    this.monitor.stop();
  }

  private returnToIdle(error = this.snapshot.error): void {
    this.monitor.stop();
    this.meter.reset();
    this.set({ ...idle, error });
    removeActiveRoute();
  }

  /**
   * An overtaken attempt's engine came up after all. Nothing may stay up while
   * the page shows idle; a newer attempt's own bring-up replaces it, and its
   * failure takes it down.
   */
  private disownEngine(): void {
    const status = this.snapshot.status;
    if (status === 'idle' || status === 'disconnecting') void takeDown();
    else if (status === 'connecting') this.strayEngine = true;
  }

  private async drop(): Promise<void> {
    const own = ++this.generation;
    this.monitor.stop();
    this.set({ error: 'home.tunnelDropped' });
    await takeDown();
    if (this.generation === own) this.returnToIdle();
  }

  private startMonitor(engine: Engine): void {
    const owner = this.generation;
    this.previousXray = null;
    this.stalls = 0;
    this.badLiveness = 0;
    this.monitor.start((stillCurrent) => this.tick(engine, stillCurrent), () => this.generation === owner);
  }

  private async tick(engine: Engine, stillCurrent: StillCurrent): Promise<void> {
    const sample = await statisticsSample(engine).catch(() => null);
    if (!stillCurrent()) return;
    if (sample) {
      this.feed(sample);
      if (engine === 'subscription' && this.stalled(sample)) return this.drop();
    }
    const liveness = await livenessSample(engine).catch(() => null);
    if (!liveness || !stillCurrent()) return;
    if (!liveness.present || liveness.alive) {
      this.badLiveness = 0;
      return;
    }
    if (engine === 'subscription') return this.drop();
    this.badLiveness += 1;
    if (this.badLiveness >= badLivenessLimit) return this.drop();
  }

  private feed(sample: TunnelStats): void {
    const changed = this.meter.feed(sample, performance.now(), Date.now());
    this.set(changed ? { stats: sample, trafficRate: this.meter.rate, trafficHistory: this.meter.history } : { stats: sample });
  }

  /** Data going out while nothing comes back: the core's route is dead. */
  private stalled(sample: TunnelStats): boolean {
    const previous = this.previousXray;
    const next = { up: sample.txBytes, down: sample.rxBytes };
    this.previousXray = next;
    const stalled = previous !== null && next.up > previous.up && !(next.down > previous.down);
    this.stalls = stalled ? this.stalls + 1 : 0;
    return this.stalls >= stallLimit;
  }
}
