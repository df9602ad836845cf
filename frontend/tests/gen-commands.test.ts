import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';

const script = resolve(__dirname, '../scripts/gen-commands.mjs');
const fixture = resolve(__dirname, 'fixtures/commands.json');

function runGenerator(input: string) {
  const output = join(mkdtempSync(join(tmpdir(), 'gen-commands-')), 'out/commands.ts');
  const run = spawnSync(process.execPath, [script, input, output], { encoding: 'utf8' });
  return { run, output };
}

describe('gen-commands', () => {
  let source = '';

  beforeAll(() => {
    const { run, output } = runGenerator(fixture);
    expect(run.stderr).toBe('');
    expect(run.status).toBe(0);
    source = readFileSync(output, 'utf8');
  });

  it('writes records as interfaces, optional fields with "?", plain ts as aliases', () => {
    expect(source).toContain('export interface Peer {\n  name: string;\n  port?: number | null;\n}');
    expect(source).toContain("export type Mode = 'fast' | 'slow';");
  });

  it('lists every command in the CommandName union', () => {
    const union = source.match(/export type CommandName =([^;]*);/)?.[1] ?? '';
    expect(union.match(/"[a-z_]+"/g)).toEqual([
      '"start_peer"', '"stop"', '"is_up"', '"measure"', '"peer"', '"list_peers"', '"restart"',
    ]);
  });

  it('maps argument types, optional ones may also be null', () => {
    expect(source).toContain(
      'export type StartPeerArgs = {\n  name: string;\n  peers: Peer[];\n  mode?: Mode | null;\n  limit: number;\n};',
    );
    expect(source).toContain('export type StopArgs = Record<string, never>;');
  });

  it.each([
    ['StartPeer', 'string'],
    ['Stop', 'null'],
    ['IsUp', 'boolean'],
    ['Measure', 'number'],
    ['Peer', 'Peer'],
    ['ListPeers', 'Peer[]'],
    ['Restart', 'void'],
  ])('types the reply of %s as %s', (command, type) => {
    expect(source).toContain(`export type ${command}Reply = ${type};`);
  });

  it.each([
    ['with arguments', 'startPeer: (args: StartPeerArgs): Promise<StartPeerReply> => invoke("start_peer", args),'],
    ['without arguments', 'isUp: (): Promise<IsUpReply> => invoke("is_up", {}),'],
  ])('gives commandClient a camelCase function per command, %s', (_, line) => {
    expect(source).toContain(line);
  });

  it('types event payloads by event name', () => {
    expect(source).toContain(
      'export type EventPayloads = {\n  "peer-changed": Peer;\n  bye: null;\n  "x://log": string;\n};',
    );
    expect(source).toContain('export type EventName = keyof EventPayloads;');
  });

  it('refuses a type that is neither built in nor a record', () => {
    const list = JSON.parse(readFileSync(fixture, 'utf8'));
    list.commands[0].args[1].type = 'Pear[]';
    const input = join(mkdtempSync(join(tmpdir(), 'gen-commands-')), 'commands.json');
    writeFileSync(input, JSON.stringify(list));
    const { run } = runGenerator(input);
    expect(run.status).not.toBe(0);
    expect(run.stderr).toContain('unknown type "Pear"');
  });
});
