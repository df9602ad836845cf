// Runs inside the benchmark's network namespace: hands each connection made
// to a Unix socket on to the devtools port on the namespace's own loopback.
// The socket is a file, so the benchmark reaches the programs' devtools from
// outside, while the namespace itself has no way out.
//
//   node devtools-forwarder.mjs SOCKET PORT   (prints "ready" once listening)
import { createConnection, createServer } from 'node:net';
import { splice } from './splice.mjs';

const [socketPath, port] = process.argv.slice(2);

const server = createServer((client) => splice(client, createConnection(Number(port), '127.0.0.1')));
server.listen(socketPath, () => console.log('ready'));
process.on('SIGTERM', () => process.exit(0));
