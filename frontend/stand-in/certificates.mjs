// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, and any further host names the caller points at the stand-in
// (the benchmark's own network namespace does that), made with the openssl
// tool. Without a data folder they are made at every start in a temporary
// folder and valid for two days. In a data folder they are kept, valid for a
// year, so that a program trusting the authority still trusts a restarted
// stand-in; they are made anew, the authority too, only when missing, broken,
// within a day of running out, or without a host name asked for.
import { execFileSync } from 'node:child_process';
import { X509Certificate, createPrivateKey } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const day = 86_400_000;

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function filesIn(folder) {
  return {
    folder,
    caFile: join(folder, 'ca.pem'),
    key: readFileSync(join(folder, 'server.key')),
    cert: readFileSync(join(folder, 'server.pem')),
  };
}

// A DNS name as a certificate may hold it: letters, digits and hyphens in
// dot-separated labels. Anything else would also reach the openssl tool's
// extension file as text of its own.
const hostName = /^(?=.{1,253}$)[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*$/i;

function checkNames(names) {
  const bad = names.find((name) => !hostName.test(name));
  if (bad !== undefined) throw new Error(`not a host name for the certificate: ${JSON.stringify(bad)}`);
  return names;
}

/**
 * Makes the files, valid for `days`, in `folder` (by default a new temporary
 * one); gives their paths and the server's key and certificate. `names`: host
 * names the server certificate is valid for besides 127.0.0.1 and localhost.
 */
export function makeCertificates({ folder: given, days = 2, names = [] } = {}) {
  const alternatives = ['IP:127.0.0.1', 'DNS:localhost', ...checkNames(names).map((name) => `DNS:${name}`)];
  const folder = given ?? mkdtempSync(join(tmpdir(), 'halvicor-stand-in-'));
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  openssl(
    ['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', String(days),
      '-subj', '/CN=Halvicor account-service stand-in CA',
      '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign'],
    folder,
  );
  openssl(['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1'], folder);
  writeFileSync(
    join(folder, 'server.ext'),
    `subjectAltName=${alternatives.join(',')}\nbasicConstraints=critical,CA:FALSE\n` +
      'keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n',
  );
  openssl(
    ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
      '-out', 'server.pem', '-days', String(days), '-extfile', 'server.ext'],
    folder,
  );
  return filesIn(folder);
}

/** The kept files of `folder` while they still serve, `names` included; else new ones, said on stderr. */
export function keptCertificates(folder, names = []) {
  checkNames(names);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  if (existsSync(join(folder, 'ca.pem'))) {
    try {
      const files = filesIn(folder);
      const ca = new X509Certificate(readFileSync(files.caFile));
      const server = new X509Certificate(files.cert);
      const lasting = (certificate) => Date.parse(certificate.validTo) > Date.now() + day;
      const covers = names.every((name) => server.checkHost(name) !== undefined);
      if (lasting(ca) && lasting(server) && covers && server.verify(ca.publicKey) && server.checkPrivateKey(createPrivateKey(files.key))) {
        return files;
      }
    } catch {
      // Broken or partial files are replaced below.
    }
    console.error(`stand-in: the certificates in ${folder} no longer serve; making a new authority (trust ${join(folder, 'ca.pem')} again)`);
  }
  return makeCertificates({ folder, days: 365, names });
}
