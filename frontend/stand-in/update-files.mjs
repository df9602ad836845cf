// The self-update files on every host of the stand-in, beside the API: the
// manifest "/files/app/latest.json" and the package it names, signed with a
// minisign key pair made by Debian's minisign tool the first time a test asks
// for the key or offers a release. The keys live in a temporary folder that
// stop() removes: nothing of them is kept or committed.
//
// What a test can make the hosts serve (offer): a newer or an equal version,
// a package signed with a key the program does not trust, a package changed
// after it was signed, the manifest on one host only, and a slow download
// whose length is not announced.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const manifestPath = '/files/app/latest.json';
const packagePrefix = '/files/app/packages/';
const platform = 'linux-x86_64';
const slowPieces = 10;
const slowPauseMs = 400;

function minisign(args, cwd) {
  execFileSync('minisign', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

/**
 * A package for the program's Linux build: run by the installing program, it
 * appends its version to halvicor-update-installed in that program's
 * temporary folder and ends with code 0. A comment pads it to the size of a
 * small release, so that its download shows some progress.
 */
export function notingPackage(version) {
  const run = `#!/bin/sh\n# Halvicor ${version}, a stand-in package\necho ${version} >> "\${TMPDIR:-/tmp}/halvicor-update-installed"\nexit 0\n`;
  return `${run}#${'-'.repeat(256 * 1024)}\n`;
}

/** `originOf(base)`: "https://host:port" of the base address with that index. */
export function createUpdateFiles(originOf, baseCount) {
  let folder = null;
  let keys = null;
  let release = null;
  const requests = [];

  function keyPairs() {
    if (keys) return keys;
    folder = mkdtempSync(join(tmpdir(), 'halvicor-stand-in-updates-'));
    const make = (name) => {
      minisign(['-G', '-W', '-p', `${name}.pub`, '-s', `${name}.key`], folder);
      return { secret: join(folder, `${name}.key`), publicKey: readFileSync(join(folder, `${name}.pub`)).toString('base64') };
    };
    keys = { trusted: make('release'), stranger: make('stranger') };
    return keys;
  }

  // The signature file of `bytes` as a manifest carries it: Base64 of its text.
  function sign(bytes, key, version) {
    const file = join(folder, `halvicor-${version}`);
    writeFileSync(file, bytes);
    minisign(['-S', '-W', '-s', key.secret, '-m', file, '-x', `${file}.minisig`, '-t', `halvicor ${version}`], folder);
    return readFileSync(`${file}.minisig`).toString('base64');
  }

  function manifest(base) {
    const url = `${originOf(base)}${packagePrefix}halvicor-${release.version}`;
    return {
      version: release.version,
      notes: release.notes,
      date: release.date,
      platforms: { [platform]: { url, signature: release.signature } },
    };
  }

  function sendPackage(response) {
    const bytes = release.served;
    if (!release.slow) {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': bytes.length });
      response.end(bytes);
      return;
    }
    // Without a length the answer goes in chunks, a piece at a time.
    response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    const size = Math.ceil(bytes.length / slowPieces);
    let offset = 0;
    const next = () => {
      if (response.destroyed) return;
      if (offset >= bytes.length) return response.end();
      response.write(bytes.subarray(offset, offset + size));
      offset += size;
      setTimeout(next, slowPauseMs);
    };
    next();
  }

  return {
    /** The key the program must trust, as its configuration holds one: Base64 of the public-key file. */
    get publicKey() {
      return keyPairs().trusted.publicKey;
    },
    /** The manifest addresses of all hosts, in the order of the base addresses. */
    get endpoints() {
      return Array.from({ length: baseCount }, (_, base) => `${originOf(base)}${manifestPath}`);
    },
    /** Each request for an update file: {base, path}. */
    requests,
    /**
     * What the hosts offer from now on. `version` of the release; `notes`;
     * `signedBy` "release" (trusted) or "stranger"; `changedAfterSigning`: a
     * byte added to the package once it is signed; `onlyBase`: the one base
     * index whose host serves the manifest (the others answer 404); `slow`:
     * the package in ten pieces 0.4 s apart, without a length.
     * null: no release (404 everywhere).
     */
    offer(options) {
      if (options === null) {
        release = null;
        return;
      }
      const { version, notes = `What is new in ${version}`, signedBy = 'release', changedAfterSigning = false } = options;
      const key = keyPairs()[signedBy === 'stranger' ? 'stranger' : 'trusted'];
      const bytes = Buffer.from(notingPackage(version));
      release = {
        version,
        notes,
        date: new Date().toISOString(),
        signature: sign(bytes, key, version),
        served: changedAfterSigning ? Buffer.concat([bytes, Buffer.from('\n')]) : bytes,
        onlyBase: options.onlyBase,
        slow: options.slow === true,
      };
    },
    /** Answers a request for an update file; false for any other path. */
    serve(base, pathname, response) {
      const isManifest = pathname === manifestPath;
      if (!isManifest && !pathname.startsWith(packagePrefix)) return false;
      requests.push({ base, path: pathname });
      const offered = release && (release.onlyBase === undefined || release.onlyBase === base || !isManifest);
      if (!offered || (!isManifest && pathname !== `${packagePrefix}halvicor-${release.version}`)) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found');
      } else if (isManifest) {
        response.writeHead(200, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify(manifest(base)));
      } else {
        sendPackage(response);
      }
      return true;
    },
    stop() {
      if (folder) rmSync(folder, { recursive: true, force: true });
      folder = null;
      keys = null;
    },
  };
}
