// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, made with the openssl tool. Without a data folder they are made
// at every start in a temporary folder and valid for two days. In a data
// folder they are kept, valid for a year, so that a program trusting the
// authority still trusts a restarted stand-in; they are made anew only when
// missing, broken or within a day of running out.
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

/** Makes the files (in a new temporary folder by default); gives their paths and the server's key and certificate. */
export function makeCertificates(folder = mkdtempSync(join(tmpdir(), 'halvicor-stand-in-')), days = 2) {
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
    'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=critical,CA:FALSE\n' +
      'keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n',
  );
  openssl(
    ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
      '-out', 'server.pem', '-days', String(days), '-extfile', 'server.ext'],
    folder,
  );
  return filesIn(folder);
}

/** The kept files of `folder` while they still serve; else new ones, said on stderr. */
export function keptCertificates(folder) {
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  if (existsSync(join(folder, 'ca.pem'))) {
    try {
      const files = filesIn(folder);
      const ca = new X509Certificate(readFileSync(files.caFile));
      const server = new X509Certificate(files.cert);
      const lasting = (certificate) => Date.parse(certificate.validTo) > Date.now() + day;
      if (lasting(ca) && lasting(server) && server.verify(ca.publicKey) && server.checkPrivateKey(createPrivateKey(files.key))) {
        return files;
      }
    } catch {
      // Broken or partial files are replaced below.
    }
    console.error(`stand-in: the certificates in ${folder} no longer serve; making a new authority (trust ${join(folder, 'ca.pem')} again)`);
  }
  return makeCertificates(folder, 365);
}
