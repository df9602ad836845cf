// Runs inside the benchmark's network namespace: hands each connection made
// to a Unix socket on to the devtools port on the namespace's own loopback.
// The socket is a file, so the benchmark reaches the programs' devtools from
// outside, while the namespace itself has no way out.
//
//   node devtools-forwarder.mjs SOCKET PORT   (prints "ready" once listening)
import { createConnection, createServer } from 'node:net';

const [socketPath, port] = process.argv.slice(2);

const server = createServer((client) => {
  const upstream = createConnection(Number(port), '127.0.0.1');
  const end = () => {
    client.destroy();
    upstream.destroy();
  };
  for (const side of [client, upstream]) {
    side.on('error', end);
    side.on('close', end);
  }
  client.pipe(upstream).pipe(client);
});
server.listen(socketPath, () => console.log('ready'));
process.on('SIGTERM', () => server.close(() => process.exit(0)));
