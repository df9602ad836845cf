// @vitest-environment node
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { NodeUriError, parseWireGuardUri, writeWgQuick } from '../../src/links';
import fixtures from '../fixtures/wireguard-links.json';
import { randomSource, randomWireGuardLink } from './random-links';

// Every WireGuard text the page writes must pass the back end's own parser.
// The driver reaches that parser through `probe_routes`: a text it refuses
// yields no "probe-result" event (only a "config rejected" log line), every
// other target does. All endpoints are on this machine.

const binDir = resolve(process.env.HALVICOR_BIN_DIR ?? join(__dirname, '../../../build/bin'));
const invokePath = join(binDir, 'halvicor-invoke');
const tempDir = mkdtempSync(join(tmpdir(), 'halvicor-links-'));
afterAll(() => rmSync(tempDir, { recursive: true, force: true }));

interface Target {
  key: string;
  configText: string;
}

function pageWrittenTargets(): Target[] {
  const targets = fixtures.map(({ text }, i) => ({ key: `fixture ${i}`, configText: text }));
  for (let seed = 1; seed <= 400; seed++) {
    try {
      const link = randomWireGuardLink(randomSource(seed), true);
      targets.push({ key: `generated ${seed}`, configText: writeWgQuick(parseWireGuardUri(link)) });
    } catch (error) {
      if (!(error instanceof NodeUriError)) throw error;
    }
  }
  return targets;
}

interface DriverLine {
  id?: number;
  reply?: unknown;
  error?: string;
  event?: string;
  payload?: { key?: string };
}

function invoke(request: object): Promise<{ lines: DriverLine[]; log: string }> {
  return new Promise((done, fail) => {
    const child = spawn(invokePath, [], {
      env: { ...process.env, TMPDIR: tempDir, XDG_DATA_HOME: tempDir },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    let out = '';
    let log = '';
    child.stdout.on('data', (chunk) => (out += chunk));
    child.stderr.on('data', (chunk) => (log += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), 60_000);
    child.on('error', fail);
    child.on('close', (code) => {
      clearTimeout(timer);
      if (code !== 0) fail(new Error(`halvicor-invoke ended with ${code}:\n${log}`));
      else done({ lines: out.split('\n').filter((line) => line.trim() !== '').map((line) => JSON.parse(line)), log });
    });
    child.stdin.end(`${JSON.stringify(request)}\n`);
  });
}

describe("the back end's parser", () => {
  it('accepts every WireGuard text the page writes', async (context) => {
    if (!existsSync(invokePath)) {
      throw new Error(
        `${invokePath} is missing: build the back end first ` +
          '(cmake -S backend -B build -G Ninja && cmake --build build --target halvicor-invoke) or set HALVICOR_BIN_DIR',
      );
    }
    const targets = pageWrittenTargets();
    expect(targets.length).toBeGreaterThan(100);

    const { lines, log } = await invoke({ cmd: 'probe_routes', args: { scanId: 'page-texts', targets }, id: 1 });
    const answer = lines.find((line) => line.id === 1);
    if (answer?.error === 'not implemented: probe_routes') {
      console.warn(
        `\n!!! SKIPPED: ${invokePath} has no body for probe_routes yet, so the page's WireGuard texts ` +
          'were NOT checked against the back end\'s parser !!!\n',
      );
      context.skip();
    }
    expect(answer?.error).toBeUndefined();
    expect(answer?.reply).toHaveLength(targets.length);

    const probed = new Set(lines.filter((line) => line.event === 'probe-result').map((line) => line.payload?.key));
    const refused = targets
      .filter(({ key }) => !probed.has(key))
      .map(({ key, configText }) => {
        const reason = log.split('\n').find((line) => line.includes(`probe: ${key} config rejected: `));
        return `${key}: ${reason ?? 'no probe result'}\n${configText}`;
      });
    expect(refused).toEqual([]);
  }, 90_000);
});
