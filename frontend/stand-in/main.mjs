// Runs the account-service stand-in until stopped:
//   node stand-in/main.mjs [--ports A,B,...] [--log FILE] [--access-ttl SECONDS]
//                          [--data DIR] [--wireguard-peers FILE] [--transfer-cooldown SECONDS]
//                          [--names HOST,HOST]
// --data DIR               keep accounts, sessions, customers' data and the
//                          certificates in DIR across restarts (else all is fresh)
// --wireguard-peers FILE   a JSON list of {name, type: "direct" | "relay", host,
//                          port, transport?, description?, publicKey?,
//                          clientPrivateKey?, clientAddress?}: the tunnels of
//                          every WireGuard connection, in order, each connection's
//                          under ids of its own (the demo's 201: 301, 302, …)
// --transfer-cooldown S    seconds a moved service waits before it may move
//                          again (default 60, a wait one can watch run out; 0: none)
// --names HOST,HOST        host names the server certificate is valid for besides
//                          127.0.0.1 and localhost; whoever resolves them to the
//                          loopback reaches the stand-in under them
// --offer-update-over V    offer a signed release newer than version V (major.minor.patch)
//                          on every host, with a key pair made for this run
// Prints one JSON line when ready: {"baseUrls": [...], "caFile": "...", "checkUrl": "..."},
// with --offer-update-over also "updateEndpoints": [...] and "updatePublicKey"
// (the public key the program is to trust, Base64 of its file).
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { startStandIn } from './server.mjs';
import { demoAccount, demoCode } from './accounts.mjs';

const { values } = parseArgs({
  options: {
    ports: { type: 'string', default: '0,0,0' },
    log: { type: 'string' },
    'access-ttl': { type: 'string' },
    data: { type: 'string' },
    'wireguard-peers': { type: 'string' },
    'transfer-cooldown': { type: 'string' },
    'offer-update-over': { type: 'string' },
    names: { type: 'string' },
  },
});

/** The release after `version`: its patch number one higher. */
function nextVersion(version) {
  const parts = /^(\d+)\.(\d+)\.(\d+)$/.exec(version);
  if (!parts) throw new Error(`--offer-update-over ${version}: not a version (major.minor.patch)`);
  return `${parts[1]}.${parts[2]}.${Number(parts[3]) + 1}`;
}

// The parser's own message quotes the text, which holds private keys: it is not shown.
function peersFrom(file) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    throw new Error(`--wireguard-peers ${file}: cannot be read (${error.code ?? error.message})`);
  }
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(`--wireguard-peers ${file}: not valid JSON`);
  }
}

let standIn;
try {
  standIn = await startStandIn({
    ports: values.ports.split(',').map(Number),
    logFile: values.log,
    accessTtlS: values['access-ttl'] ? Number(values['access-ttl']) : undefined,
    dataDir: values.data,
    names: values.names ? values.names.split(',') : [],
    wireGuardPeers: values['wireguard-peers'] ? peersFrom(values['wireguard-peers']) : undefined,
    transferCooldownS: values['transfer-cooldown'] ? Number(values['transfer-cooldown']) : undefined,
  });
  if (values['offer-update-over'] !== undefined) {
    const version = nextVersion(values['offer-update-over']);
    standIn.updates.offer({ version, notes: `Halvicor ${version}, offered by the account-service stand-in.` });
  }
} catch (error) {
  console.error(`account-service stand-in: ${error.message}`);
  await standIn?.stop();
  process.exit(1);
}
const ready = { baseUrls: standIn.baseUrls, caFile: standIn.caFile, checkUrl: standIn.checkUrl };
if (values['offer-update-over'] !== undefined) {
  Object.assign(ready, { updateEndpoints: standIn.updates.endpoints, updatePublicKey: standIn.updates.publicKey });
}
console.log(JSON.stringify(ready));
console.error(
  `account-service stand-in ready; demo account ${demoAccount.mobile} / ${demoAccount.password}, every one-time code ${demoCode}`,
);

const stop = () => standIn.stop().then(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
