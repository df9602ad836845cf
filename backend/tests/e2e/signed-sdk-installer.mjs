// An SDK installer the program accepts on Linux: a file that is both a PE
// image (enough for an Authenticode signature) and a shell script, signed
// with osslsigncode by a code-signing authority made for one test, served over
// plain HTTP on loopback as the account service names it. The script puts the
// stand-in SDK where the program's SDK search looks.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';

const heredocEnd = 'END_OF_PE_HEADERS';
const peHeader = 0x40;
const optionalHeader = peHeader + 24;
const optionalHeaderSize = 240; // PE32+ with 16 data directories
const sectionTable = optionalHeader + optionalHeaderSize;
const fileAlignment = 0x200;
const sectionAlignment = 0x1000;

const run = (program, args, cwd) => execFileSync(program, args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });

/** A signing authority and a code signer it certified, written to `folder`; the roots file is what the program trusts. */
export function makeCodeSigningPki(folder) {
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  run('openssl', ['req', '-x509', ...ec, '-keyout', 'ca-key.pem', '-out', 'ca.pem', '-days', '2',
    '-subj', '/CN=Halvicor Test Signing CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], folder);
  run('openssl', ['req', ...ec, '-keyout', 'signer-key.pem', '-out', 'signer.csr', '-subj', '/CN=Halvicor Test Signer'], folder);
  writeFileSync(join(folder, 'signer.ext'),
    'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n');
  run('openssl', ['x509', '-req', '-in', 'signer.csr', '-CA', 'ca.pem', '-CAkey', 'ca-key.pem', '-CAcreateserial',
    '-out', 'signer.pem', '-days', '2', '-extfile', 'signer.ext'], folder);
  return { folder, roots: join(folder, 'ca.pem') };
}

/** The headers are a here-document to the shell; the one section holds the script. */
function scriptImage(script) {
  const image = Buffer.alloc(fileAlignment);
  const firstLine = `MZ=1 :<<'${heredocEnd}'\n`;
  image.write(firstLine, 0, 'latin1');
  image.fill(' ', firstLine.length, 0x3c);
  image.writeUInt32LE(peHeader, 0x3c);
  image.write('PE\0\0', peHeader, 'latin1');
  image.writeUInt16LE(0x8664, peHeader + 4); // x86-64
  image.writeUInt16LE(1, peHeader + 6); // one section
  image.writeUInt16LE(optionalHeaderSize, peHeader + 20);
  image.writeUInt16LE(0x0022, peHeader + 22); // executable, large-address aware
  const o = optionalHeader;
  image.writeUInt16LE(0x20b, o); // PE32+
  image.writeUInt32LE(fileAlignment, o + 4);
  image.writeUInt32LE(sectionAlignment, o + 16);
  image.writeUInt32LE(sectionAlignment, o + 20);
  image.writeBigUInt64LE(0x140000000n, o + 24);
  image.writeUInt32LE(sectionAlignment, o + 32);
  image.writeUInt32LE(fileAlignment, o + 36);
  image.writeUInt16LE(6, o + 40);
  image.writeUInt16LE(6, o + 48);
  image.writeUInt32LE(2 * sectionAlignment, o + 56);
  image.writeUInt32LE(fileAlignment, o + 60);
  image.writeUInt16LE(3, o + 68);
  image.writeUInt16LE(0x8160, o + 70);
  image.writeBigUInt64LE(0x100000n, o + 72);
  image.writeBigUInt64LE(0x1000n, o + 80);
  image.writeBigUInt64LE(0x100000n, o + 88);
  image.writeBigUInt64LE(0x1000n, o + 96);
  image.writeUInt32LE(16, o + 108);
  const s = sectionTable;
  image.write('.text', s, 'latin1');
  image.writeUInt32LE(sectionAlignment, s + 8);
  image.writeUInt32LE(sectionAlignment, s + 12);
  image.writeUInt32LE(fileAlignment, s + 16);
  image.writeUInt32LE(fileAlignment, s + 20);
  image.writeUInt32LE(0x60000020, s + 36);

  const text = `\n${heredocEnd}\n${script}\nexit $?\n`;
  if (text.length > fileAlignment) throw new Error('installer script too long');
  return Buffer.concat([image, Buffer.from(text.padEnd(fileAlignment, '#'), 'latin1')]);
}

/** A signed installer that copies `sdk` to `target` (the SDK search's path) when run with "/S". */
export function signedSdkInstaller(pki, sdk, target) {
  const script = `[ "$1" = /S ] || exit 90\nmkdir -p '${join(target, '..')}' && cp '${sdk}' '${target}'`;
  writeFileSync(join(pki.folder, 'installer.exe'), scriptImage(script));
  run('osslsigncode', ['sign', '-certs', 'signer.pem', '-key', 'signer-key.pem', '-in', 'installer.exe',
    '-out', 'signed-installer.exe'], pki.folder);
  return readFileSync(join(pki.folder, 'signed-installer.exe'));
}

/** Serves `bytes` at /installer.exe over plain HTTP on loopback. */
export async function serveInstaller(bytes) {
  const server = createServer((request, response) => {
    if (request.url !== '/installer.exe') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length });
    response.end(bytes);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/installer.exe`,
    stop: () => new Promise((done) => server.close(done)),
  };
}
