// The route scan against live WireGuard peers: 30 routes that each route all
// traffic, so every probe runs its echo test, spread over a few peers so that
// no two probes of one peer run at once (a peer answers one client endpoint).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startPeers } from '../../tests/e2e/wg-peers.mjs';
import { commandReply, startDriver } from './driver.mjs';

export const scanRoutes = 30;
const peersStarted = 10;
const settleMs = 500;

const configText = (peer) =>
  `[Interface]\nPrivateKey = ${peer.clientPrivateKey}\nAddress = ${peer.clientAddress}\n\n` +
  `[Peer]\nPublicKey = ${peer.publicKey}\nAllowedIPs = 0.0.0.0/0\nEndpoint = ${peer.host}:${peer.port}\n`;

/**
 * Starts the peers; `scan()` resolves { ms, peersMs } of one scan through the
 * headless driver: the scan's time, and what the peers themselves took to
 * answer (each probe's handshake and echo round trip; the probes run three
 * at a time, so a third of their sum lies on the scan's path).
 */
export async function startScanRig(invokePath) {
  const { peers, stop } = await startPeers(peersStarted);
  const targets = Array.from({ length: scanRoutes }, (_, i) => ({
    key: `bench:${i}`,
    configText: configText(peers[i % peers.length]),
  }));
  let scans = 0;
  return {
    async scan() {
      const home = mkdtempSync(join(tmpdir(), 'halvicor-bench-scan-'));
      const invoke = startDriver(invokePath, {
        HALVICOR_ECHO_TARGET: peers[0].tunnelAddress,
        XDG_DATA_HOME: home,
        TMPDIR: home,
      });
      try {
        await commandReply(invoke, 'log_file_path'); // the driver is up
        await new Promise((done) => setTimeout(done, settleMs));
        const start = performance.now();
        const results = await commandReply(invoke, 'probe_routes', { targets, scanId: `bench-${scans++}` });
        const ms = performance.now() - start;
        const incomplete = results.filter((r) => r.status !== 'COMPLETE');
        if (results.length !== scanRoutes || incomplete.length) {
          throw new Error(`the scan did not reach every peer: ${JSON.stringify(incomplete.slice(0, 3))}`);
        }
        const peersMs = results.reduce((sum, r) => sum + r.handshakeMs + (r.dataMs ?? 0), 0) / 3;
        return { ms, peersMs };
      } finally {
        await invoke.stop();
        rmSync(home, { recursive: true, force: true });
      }
    },
    stop,
  };
}
