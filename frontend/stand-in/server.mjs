// The account-service stand-in: the service's endpoints over HTTPS on three
// loopback ports (the three base addresses), with the answer envelope,
// request ids, the checks of the program's headers, scripted faults and a log
// of every request. Given a data folder, it keeps its state and its
// certificates there across restarts, as the real service keeps its data.
import { appendFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { appIcon } from './app-catalog.mjs';
import { keptCertificates, makeCertificates } from './certificates.mjs';
import { DataFile } from './data-file.mjs';
import { routes } from './routes.mjs';
import { ServiceError, invalid } from './service-error.mjs';
import { restoreState, snapshot } from './state.mjs';
import { checkPeers, tunnelsOf } from './wireguard.mjs';
import { createUpdateFiles } from './update-files.mjs';

const prefix = '/api/v2/app';
// The connectivity check a node measurement fetches through the node: answered
// here, on loopback, as the public check answers, so that nothing leaves the machine.
export const checkPath = '/generate_204';
const maxBody = 16 * 1024 * 1024;
const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;
const version = /^\d+\.\d+\.\d+$/;

// The browser adapter runs the page from another origin; the program itself needs none of this.
const cors = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'Accept, Authorization, Content-Type, X-App-Platform, X-App-Version, X-Device-Id',
  'Access-Control-Allow-Methods': 'GET, POST',
  'Access-Control-Expose-Headers': 'X-Request-Id, Content-Type',
};

const compiled = routes.map(([method, pattern, auth, body, handler]) => {
  const names = [];
  const source = pattern.replace(/:(\w+)/g, (_, name) => (names.push(name), '([^/]+)'));
  return { method, regex: new RegExp(`^${source}$`), names, auth, body, handler };
});

function findRoute(method, path) {
  for (const route of compiled) {
    const match = route.regex.exec(path);
    if (match && route.method === method) {
      return { route, params: Object.fromEntries(route.names.map((n, i) => [n, decodeURIComponent(match[i + 1])])) };
    }
  }
  return null;
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > maxBody) reject(new ServiceError(413, 'VALIDATION_FAILED', 'The request is too large.'));
      else chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks)));
    request.on('error', reject);
  });
}

function checkHeaders(headers) {
  if (headers['x-app-platform'] !== 'windows') throw invalid('X-App-Platform must be "windows"', { header: 'X-App-Platform' });
  if (!version.test(headers['x-app-version'] ?? '')) throw invalid('X-App-Version is missing', { header: 'X-App-Version' });
  if (!uuid.test(headers['x-device-id'] ?? '')) throw invalid('X-Device-Id must be a UUID', { header: 'X-Device-Id' });
}

async function readInput(kind, request, headers) {
  const raw = await readBody(request);
  const type = headers['content-type'] ?? '';
  if (kind === 'json') {
    if (!type.startsWith('application/json')) throw invalid('the body must be JSON', { header: 'Content-Type' });
    try {
      return { body: JSON.parse(raw.toString('utf8')) ?? {} };
    } catch {
      throw invalid('the body is not valid JSON');
    }
  }
  if (kind === 'form') {
    if (!type.startsWith('multipart/form-data')) throw invalid('the body must be a multipart form', { header: 'Content-Type' });
    const form = await new Request('https://stand-in.invalid/', { method: 'POST', headers: { 'content-type': type }, body: raw })
      .formData()
      .catch(() => {
        throw invalid('the multipart form cannot be read');
      });
    return { form };
  }
  return {};
}

/**
 * Starts the stand-in. `ports`: a port number for each base address, three
 * by default (0 = any free one);
 * `closed`: indexes of base addresses whose port is reserved but closed;
 * `dataDir`: where the state and certificates are kept (none: fresh, in memory);
 * `names`: host names the server certificate holds besides the loopback's;
 * `wireGuardPeers`: the tunnels of every WireGuard connection, each connection's under ids of its own;
 * `transferCooldownS`: how long a moved service must wait before moving again;
 * a minute by default, long enough to see the cooldown in the transfer dialog
 * and short enough not to hold up whoever tries the next move by hand.
 */
export async function startStandIn({
  ports = [0, 0, 0],
  host = '127.0.0.1',
  accessTtlS,
  closed = [],
  logFile,
  dataDir,
  names = [],
  wireGuardPeers,
  transferCooldownS = 60,
} = {}) {
  if (!(transferCooldownS >= 0)) throw new Error('transferCooldownS must be a number of seconds, 0 or more');
  const tunnels = tunnelsOf(wireGuardPeers === undefined ? undefined : checkPeers(wireGuardPeers));
  const dataFile = dataDir ? new DataFile(dataDir) : null;
  const certificates = dataFile ? keptCertificates(join(dataDir, 'tls'), names) : makeCertificates({ names });
  const restore = (saved) => restoreState(saved, { accessTtlS, tunnels });
  const state = dataFile ? dataFile.load(restore) : restore(null);
  const { accounts, customers } = state;
  const settings = { transferCooldownS };
  const requests = [];
  let faults = [];
  let counter = 0;
  const servers = [];
  const sockets = ports.map(() => new Set());
  const bound = [];
  const updates = createUpdateFiles((base) => `https://${host}:${bound[base]}`, ports.length);

  // Written before the answer leaves, so that what a client was told survives a crash.
  function persist() {
    if (!dataFile) return;
    try {
      dataFile.save(snapshot(state));
    } catch (error) {
      console.error(`stand-in: cannot write ${dataFile.path}: ${error.message}`);
    }
  }

  function takeFault(base, method, path) {
    const fault = faults.find(
      (f) => (f.base === undefined || f.base === base) && (f.method === undefined || f.method === method) &&
        (f.path === undefined || f.path === path),
    );
    if (fault && --fault.times <= 0) faults = faults.filter((f) => f !== fault);
    return fault;
  }

  function finish(entry, response, status, headers, body) {
    entry.status = status;
    response.writeHead(status, { ...cors, 'X-Request-Id': entry.requestId, ...headers });
    response.end(body);
    if (logFile) appendFileSync(logFile, `${JSON.stringify(entry)}\n`);
  }

  function answerJson(entry, response, status, value) {
    finish(entry, response, status, { 'Content-Type': 'application/json' }, JSON.stringify(value));
  }

  function answerError(entry, response, error) {
    const known = error instanceof ServiceError;
    const status = known ? error.status : 500;
    const code = known ? error.code : 'INTERNAL_ERROR';
    entry.code = code;
    if (!known) console.error('stand-in: handler failed:', error);
    answerJson(entry, response, status, {
      error: { code, message: known ? error.message : 'Internal error', message_en: known ? error.message : 'Internal error', details: error.details ?? null },
      meta: { request_id: entry.requestId },
    });
  }

  async function handle(base, request, response) {
    const url = new URL(request.url, 'https://stand-in.invalid');
    const headers = request.headers;
    if (request.method === 'OPTIONS') {
      response.writeHead(204, cors);
      response.end();
      return;
    }
    if (url.pathname === checkPath) {
      response.writeHead(204, { 'Content-Length': '0' });
      response.end();
      return;
    }
    const icon = appIcon(url.pathname);
    if (icon) {
      response.writeHead(200, { 'Content-Type': icon.contentType });
      response.end(icon.bytes);
      return;
    }
    if (updates.serve(base, url.pathname, response)) return;
    const path = url.pathname.startsWith(prefix) ? url.pathname.slice(prefix.length) : url.pathname;
    const entry = {
      at: new Date().toISOString(),
      base,
      method: request.method,
      path,
      query: url.search,
      requestId: `req_${++counter}_${randomBytes(3).toString('hex')}`,
      headers: {
        accept: headers.accept ?? null,
        platform: headers['x-app-platform'] ?? null,
        version: headers['x-app-version'] ?? null,
        deviceId: headers['x-device-id'] ?? null,
        contentType: headers['content-type'] ?? null,
      },
      bearer: headers.authorization ? 'present' : 'absent',
      auth: null,
      carried: null,
      status: null,
    };
    requests.push(entry);

    const fault = takeFault(base, request.method, path);
    if (fault?.kind === 'hang') return;
    if (fault?.kind === 'drop') {
      request.socket.destroy();
      return;
    }
    if (fault?.kind === 'status') {
      entry.code = fault.code ?? null;
      if (fault.code) answerError(entry, response, new ServiceError(fault.status, fault.code, fault.message ?? fault.code));
      else finish(entry, response, fault.status, {}, fault.text ?? '');
      return;
    }

    const customersKnown = customers.size;
    let outcome;
    try {
      outcome = { result: await run(base, request, url, path, entry) };
    } catch (error) {
      outcome = { error };
    }
    // Only requests that may change something are written, and a GET that met a customer for the first time.
    if (request.method !== 'GET' || customers.size !== customersKnown) persist();
    const { result, error } = outcome;
    if (error) answerError(entry, response, error);
    else if (result?.file) finish(entry, response, 200, { 'Content-Type': result.file.contentType }, result.file.bytes);
    else if (result?.withMeta) {
      answerJson(entry, response, 200, { success: true, data: result.data, meta: { request_id: entry.requestId, ...result.meta } });
    } else answerJson(entry, response, 200, { success: true, data: result, meta: { request_id: entry.requestId } });
  }

  /** The route's result for the request, after the checks of its headers and bearer token. */
  async function run(base, request, url, path, entry) {
    const headers = request.headers;
    const found = url.pathname.startsWith(prefix) ? findRoute(request.method, path) : null;
    if (!found) throw new ServiceError(404, 'NOT_FOUND', 'Not found.');
    checkHeaders(headers);
    const { route, params } = found;
    const bearer = /^Bearer (.+)$/.exec(headers.authorization ?? '')?.[1];
    let grant = null;
    if (route.auth) {
      // The generation of the token carried, even one refused: a request sent
      // before a refresh may arrive after it.
      entry.carried = accounts.generationOf(bearer);
      grant = accounts.authenticate(bearer);
      entry.auth = { user: grant.user.mobile, family: grant.family, generation: grant.generation };
    } else if (headers.authorization !== undefined) {
      throw invalid('no Authorization header is expected here', { header: 'Authorization' });
    }
    const input = await readInput(route.body, request, headers);
    return route.handler({
      ...input,
      params,
      query: url.searchParams,
      headers,
      grant,
      accounts,
      customers,
      customer: grant ? state.customerOf(grant.user) : null,
      settings,
      base: `https://${host}:${servers[base].address().port}${prefix}`,
    });
  }

  function listen(index, port) {
    const server = createServer({ key: certificates.key, cert: certificates.cert }, (request, response) => {
      handle(index, request, response).catch((error) => {
        console.error('stand-in:', error);
        response.destroy();
      });
    });
    server.on('connection', (socket) => {
      sockets[index].add(socket);
      socket.on('close', () => sockets[index].delete(socket));
    });
    servers[index] = server;
    return new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, host, () => resolve(server.address().port));
    });
  }

  async function close(index) {
    const server = servers[index];
    if (!server.listening) return;
    const done = new Promise((resolve) => server.close(resolve));
    for (const socket of sockets[index]) socket.destroy();
    await done;
  }

  for (const [index, port] of ports.entries()) bound.push(await listen(index, port));
  for (const index of closed) await close(index);

  const baseUrls = bound.map((port) => `https://${host}:${port}${prefix}`);
  return {
    baseUrls,
    caFile: certificates.caFile,
    /** The connectivity check on the first host, for node measurements. */
    checkUrl: `https://${host}:${bound[0]}${checkPath}`,
    accounts,
    customers,
    /** The self-update files of every host (update-files.mjs). */
    updates,
    /** Every request so far, oldest first: base index, method, path, headers seen, auth, status, code. */
    requests,
    /**
     * Adds a fault for the matching requests (base index, method and path after
     * the prefix; absent matches any): kind "hang" (never answered), "drop"
     * (connection closed), or "status" with `status` and optional `code`
     * (an error envelope) or `text` (a body as given). `times` (default 1).
     */
    fault(rule) {
      faults.push({ times: 1, ...rule });
    },
    clearFaults() {
      faults = [];
    },
    /** Closes the port of a base address: connections to it are refused. */
    closeBase: close,
    openBase: (index) => listen(index, bound[index]),
    /** The data of the customer with this mobile number, made as on the customer's first request. */
    customerOf: (mobile) => state.customerOf(accounts.users.get(mobile)),
    /** Every route test report received, oldest first, of all customers. */
    testReports() {
      return [...customers.values()]
        .flatMap((customer) => customer.testReports.map((report) => ({ ...report })))
        .sort((a, b) => a.at.localeCompare(b.at));
    },
    async stop() {
      await Promise.all(servers.map((_, index) => close(index)));
      updates.stop();
      persist();
      if (!dataFile) rmSync(certificates.folder, { recursive: true, force: true });
    },
  };
}
