// The live WireGuard peers behind the account-service stand-in under
// `make run`: two direct tunnels and one through a relay, each a real peer of
// the repository's rig in a network namespace of its own, and one endpoint
// where nothing answers, as a real service has a node that is down.
//
//   node scripts/stand-in-peers.mjs --folder DIR
//
// Writes DIR/peers.json for the stand-in's --wireguard-peers (it holds the
// client keys the peers let in; the folder is made private to its owner) and
// prints one JSON line when the peers are up: {"peersFile": "...",
// "echoTarget": "10.77.0.1"}, the address the prober's echo test goes to.
// Takes the peers down when it is stopped (SIGTERM, SIGINT, SIGHUP) and
// deletes the file. Needs root, as the rig does.
import { chmodSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { startPeers } from '../backend/tests/e2e/wg-peers.mjs';

const { values } = parseArgs({ options: { folder: { type: 'string' } } });
if (!values.folder) {
  console.error('usage: node scripts/stand-in-peers.mjs --folder DIR');
  process.exit(2);
}

let rig;
try {
  rig = await startPeers(3);
} catch (error) {
  console.error(`stand-in peers: ${error.message}`);
  process.exit(1);
}

const [first, second, third] = rig.peers;
const peers = [
  { ...first, name: 'Direct one', type: 'direct' },
  { ...second, name: 'Direct two', type: 'direct' },
  { ...third, name: 'Through a relay', type: 'relay', description: 'Through a relay' },
  { ...rig.deadEndpoint, name: 'Out of service', type: 'direct' },
].map(({ name, type, host, port, description, publicKey, clientPrivateKey, clientAddress }) => ({
  name,
  type,
  host,
  port,
  ...(description ? { description } : {}),
  ...(publicKey ? { publicKey, clientPrivateKey, clientAddress } : {}),
}));

mkdirSync(values.folder, { recursive: true, mode: 0o700 });
chmodSync(values.folder, 0o700);
const peersFile = join(values.folder, 'peers.json');
writeFileSync(peersFile, JSON.stringify(peers, null, 2), { mode: 0o600 });
console.log(JSON.stringify({ peersFile, echoTarget: first.tunnelAddress }));

// wg-peers.mjs takes the peers down on these signals and, alone on the
// signal, ends the process as the signal would: the file goes first and its
// handler steps aside.
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  const removeFile = () => {
    rmSync(peersFile, { force: true });
    process.removeListener(signal, removeFile);
  };
  process.prependListener(signal, removeFile);
}
// Held open until a signal comes.
setInterval(() => {}, 1 << 30);
