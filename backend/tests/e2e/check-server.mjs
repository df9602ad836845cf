// A loopback stand-in for the connectivity check that xray_measure fetches
// through a node, so that a measurement never leaves the machine. Its own
// certificate authority, made per start, is what the program is told to trust:
//
//   const check = await startCheckServer();
//   program env: HALVICOR_MEASURE_URL = check.url, HALVICOR_MEASURE_CA_FILE = check.caFile
//   after(() => check.stop());
import { rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { makeCertificates } from '../../../frontend/stand-in/certificates.mjs';

/**
 * Resolves { url, caFile, requests, stop() }: `url` is the check address on
 * 127.0.0.1, answered with an empty 204 as the public check answers; any
 * other path gets a 404. `requests` lists every request received, oldest
 * first, as { method, path, at }.
 */
export async function startCheckServer() {
  const certificates = makeCertificates();
  const requests = [];
  const server = createServer({ key: certificates.key, cert: certificates.cert }, (request, response) => {
    requests.push({ method: request.method, path: request.url, at: new Date().toISOString() });
    response.writeHead(request.url === '/generate_204' ? 204 : 404, { 'Content-Length': '0' }).end();
  });
  try {
    await new Promise((done, fail) => server.once('error', fail).listen(0, '127.0.0.1', done));
  } catch (error) {
    rmSync(certificates.folder, { recursive: true, force: true });
    throw error;
  }
  let stopping;
  return {
    url: `https://127.0.0.1:${server.address().port}/generate_204`,
    caFile: certificates.caFile,
    requests,
    stop: () =>
      (stopping ??= new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }).finally(() => rmSync(certificates.folder, { recursive: true, force: true }))),
  };
}
