// The stand-in's data file: one JSON document in the data folder, rewritten
// whole after every change into a temporary file that is then renamed over the
// old one, so that a crash leaves the old data or the new, never half of each.
// Only its owner may read it (file 0600, a new folder 0700).
import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, writeSync } from 'node:fs';
import { join } from 'node:path';

// The parser's own message quotes the text; a line on stderr needs no part of the data.
function parse(text) {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error('not valid JSON');
  }
}

/** Raised when the shape of the document changes in a way older readers cannot follow. */
export const dataVersion = 1;

export class DataFile {
  constructor(folder) {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    this.path = join(folder, 'state.json');
  }

  /**
   * The state `restore` builds from the document, or, given null, a fresh one.
   * A missing or unusable file (unreadable, not JSON, from a newer stand-in,
   * or one `restore` fails on) gives the fresh state and a line on stderr; an
   * unusable one is set aside first, so that the next save does not destroy it.
   */
  load(restore) {
    let text;
    try {
      text = readFileSync(this.path, 'utf8');
    } catch (error) {
      console.error(
        error.code === 'ENOENT'
          ? `stand-in: no data in ${this.path} yet; starting fresh`
          : `stand-in: cannot read ${this.path} (${error.code ?? error.message}); starting fresh`,
      );
      return restore(null);
    }
    try {
      const saved = parse(text);
      if (saved === null || typeof saved !== 'object' || Array.isArray(saved)) throw new Error('not a JSON object');
      if (saved.version > dataVersion) throw new Error(`written by a newer stand-in, version ${saved.version}`);
      return restore(saved);
    } catch (error) {
      console.error(`stand-in: ${this.path} cannot be used (${error.message}); ${this.setAside()}, starting fresh`);
      return restore(null);
    }
  }

  setAside() {
    const aside = `${this.path}.unusable-${Date.now()}`;
    try {
      renameSync(this.path, aside);
      return `kept as ${aside}`;
    } catch (error) {
      return `it could not be set aside (${error.code ?? error.message}) and will be replaced`;
    }
  }

  save(state) {
    const temp = `${this.path}.tmp`;
    rmSync(temp, { force: true });
    const fd = openSync(temp, 'wx', 0o600);
    try {
      writeSync(fd, JSON.stringify({ version: dataVersion, ...state }));
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(temp, this.path);
  }
}
