import { describe, expect, it, vi } from 'vitest';
import { createNativeShell } from '../../src/shell/native';
import type {
  BridgeAnswer,
  QWebChannelConstructor,
  QWebChannelLike,
} from '../../src/shell/qt-bridge';

type CallRecord = [id: string, kind: string, name: string, argsJson: string];
type Returned = (answer: BridgeAnswer | null) => void;

// Stands in for qwebchannel.js and the back end's "halvicor" object; the
// channel opens only when the test says so. A call's return reaches the page
// only when the test says so, as the channel's response to that call. The
// tests name calls "1", "2", … in the order the bridge sees them; the fake
// turns those into the ids the page gave (any other text goes as it is).
function fakeQt(objects: (bridge: object) => Record<string, unknown> = (b) => ({ halvicor: b })) {
  const calls: CallRecord[] = [];
  const ids: string[] = [];
  const idOf = (name: string) => ids[Number(name) - 1] ?? name;
  const returns = new Map<string, Returned>();
  const replyHandlers: Array<(id: string, ok: boolean, json: string) => void> = [];
  const eventHandlers: Array<(name: string, json: string) => void> = [];
  const bridge = {
    call: (...[id, kind, name, argsJson, returned]: [...CallRecord, Returned]) => {
      ids.push(id);
      calls.push([String(ids.length), kind, name, argsJson]);
      returns.set(id, returned);
    },
    reply: { connect: (h: (typeof replyHandlers)[number]) => void replyHandlers.push(h) },
    event: { connect: (h: (typeof eventHandlers)[number]) => void eventHandlers.push(h) },
  };
  let open = () => {};
  const transport = { name: 'transport' };
  const Channel = class {
    constructor(t: unknown, ready: (channel: QWebChannelLike) => void) {
      expect(t).toBe(transport);
      open = () => ready({ objects: objects(bridge) });
    }
  } as QWebChannelConstructor;
  const shell = createNativeShell(transport, Channel);
  return {
    shell,
    calls,
    open: () => open(),
    /** The page loaded anew: a second document's adapter on the same bridge. */
    reload: () => {
      replyHandlers.length = 0;
      eventHandlers.length = 0;
      const next = createNativeShell(transport, Channel);
      open();
      return next;
    },
    returned: (call: string, answer: BridgeAnswer | null) => returns.get(idOf(call))?.(answer),
    reply: (call: string, ok: boolean, json: string) => replyHandlers.forEach((h) => h(idOf(call), ok, json)),
    event: (name: string, json: string) => eventHandlers.forEach((h) => h(name, json)),
  };
}

describe('native shell adapter', () => {
  it('sends commands and facility calls with their own ids and routes replies by id', async () => {
    const qt = fakeQt();
    qt.open();
    const connect = qt.shell.invoke('connect', { configText: '[Interface]' });
    const minimize = qt.shell.facility('window', 'minimize');
    const path = qt.shell.invoke('log_file_path');

    expect(qt.calls).toEqual([
      ['1', 'command', 'connect', '{"configText":"[Interface]"}'],
      ['2', 'facility', 'window|minimize', '{}'],
      ['3', 'command', 'log_file_path', '{}'],
    ]);
    qt.reply('3', true, '"/var/log/halvicor.log"');
    qt.reply('1', true, '"10.0.0.2"');
    qt.reply('2', true, 'null');
    await expect(connect).resolves.toBe('10.0.0.2');
    await expect(minimize).resolves.toBeNull();
    await expect(path).resolves.toBe('/var/log/halvicor.log');
  });

  it.each([
    ['a JSON string as the plain text', false, '"tunnel busy"', 'tunnel busy'],
    ['undecodable rejection text as it came', false, 'tunnel busy', 'tunnel busy'],
    ['a non-string rejection as its JSON', false, '{"code":3}', '{"code":3}'],
    ['an undecodable reply', true, '{"oops', 'malformed reply: {"oops'],
  ])('rejects with %s', async (_, ok, payloadJson, text) => {
    const qt = fakeQt();
    qt.open();
    const pending = qt.shell.invoke('connect', {});
    qt.reply('1', ok, payloadJson);
    await expect(pending).rejects.toBe(text);
  });

  // The back end answers at once through the call's return, or returns null
  // and answers later by the reply signal; either way the call settles once.
  it.each([
    ['an answer returned at once', [[true, '"/log"']], { resolves: '/log' }],
    ['a rejection returned at once', [[false, '"no log"']], { rejects: 'no log' }],
    ['a later answer', [null, ['1', true, '"/log"']], { resolves: '/log' }],
    ['a later rejection', [null, ['1', false, '"no log"']], { rejects: 'no log' }],
    [
      'an answer returned at once, not a stray reply after it',
      [[true, '"/log"'], ['1', true, '"stray"']],
      { resolves: '/log' },
    ],
  ] as Array<
    [
      string,
      [BridgeAnswer | null, ([string, boolean, string] | undefined)?],
      { resolves: string } | { rejects: string },
    ]
  >)('settles a call with %s', async (_, [returned, reply], settled) => {
    const qt = fakeQt();
    qt.open();
    const path = qt.shell.invoke('log_file_path');
    qt.returned('1', returned);
    if (reply) qt.reply(...reply);
    if ('resolves' in settled) await expect(path).resolves.toBe(settled.resolves);
    else await expect(path).rejects.toBe(settled.rejects);
  });

  it('delivers an event sent before an answer returned at once ahead of that answer', async () => {
    const qt = fakeQt();
    const seen: string[] = [];
    await qt.shell.listen('wg://log', (p) => seen.push(`event ${String(p)}`));
    qt.open();
    const path = qt.shell.invoke('log_file_path').then((p) => seen.push(`answer ${String(p)}`));
    qt.event('wg://log', '"line 1"');
    qt.returned('1', [true, '"/log"']);
    await path;
    expect(seen).toEqual(['event line 1', 'answer /log']);
  });

  it('ignores replies to unknown or settled ids', async () => {
    const qt = fakeQt();
    qt.open();
    const first = qt.shell.invoke('tunnel_stats');
    qt.reply('9', true, '"stray"');
    qt.reply('1', true, '1');
    qt.reply('1', false, '"late"');
    await expect(first).resolves.toBe(1);
  });

  // The reply signal goes to whichever document shows when the back end
  // answers; a call of the document before a reload may answer late.
  it('does not settle a call with the answer to a call of the document before a reload', async () => {
    const qt = fakeQt();
    qt.open();
    void qt.shell.invoke('probe_routes', { targets: [] });
    const next = qt.reload();
    const status = next.invoke('sdk_status');
    expect(qt.calls.map(([call, , name]) => [call, name])).toEqual([
      ['1', 'probe_routes'],
      ['2', 'sdk_status'],
    ]);
    qt.returned('2', null);
    qt.reply('1', true, '[]');
    qt.reply('2', true, '{"installed":true}');
    await expect(status).resolves.toEqual({ installed: true });
  });

  it('holds calls made before the channel opens and sends them in order', async () => {
    const qt = fakeQt();
    const early = qt.shell.invoke('sdk_status');
    const earlyFacility = qt.shell.facility('store', 'get', { key: 'k' });
    expect(qt.calls).toEqual([]);

    qt.open();
    expect(qt.calls).toEqual([
      ['1', 'command', 'sdk_status', '{}'],
      ['2', 'facility', 'store|get', '{"key":"k"}'],
    ]);
    qt.reply('2', true, '"v"');
    qt.reply('1', true, '{"installed":true}');
    await expect(early).resolves.toEqual({ installed: true });
    await expect(earlyFacility).resolves.toBe('v');
  });

  it('delivers events to the listeners of that name until they unlisten', async () => {
    const qt = fakeQt();
    const logs: unknown[] = [];
    const quits: unknown[] = [];
    const stopLogs = await qt.shell.listen('wg://log', (p) => logs.push(p));
    await qt.shell.listen('confirm-quit', (p) => quits.push(p));
    qt.open();

    qt.event('wg://log', '"line 1"');
    qt.event('confirm-quit', 'null');
    qt.event('probe-result', '{}');
    stopLogs();
    qt.event('wg://log', '"line 2"');

    expect(logs).toEqual(['line 1']);
    expect(quits).toEqual([null]);
  });

  it('keeps delivering to other listeners when one throws', async () => {
    const rethrow = vi.spyOn(globalThis, 'queueMicrotask').mockImplementation(() => {});
    const qt = fakeQt();
    const seen: unknown[] = [];
    await qt.shell.listen('wg://log', () => {
      throw new Error('listener fault');
    });
    await qt.shell.listen('wg://log', (p) => seen.push(p));
    qt.open();
    qt.event('wg://log', '"x"');
    expect(seen).toEqual(['x']);
    expect(rethrow).toHaveBeenCalledTimes(1);
    rethrow.mockRestore();
  });

  it.each([
    ['the channel lacks the bridge object', () => fakeQt(() => ({})), 'the web channel has no "halvicor" object'],
    [
      'the web channel script is missing',
      () => ({ shell: createNativeShell({}, undefined), open: () => {} }),
      'the web channel script is not loaded',
    ],
  ])('fails every call when %s', async (_, make, text) => {
    const qt = make();
    const early = qt.shell.invoke('sdk_status');
    qt.open();
    await expect(early).rejects.toBe(text);
    await expect(qt.shell.facility('window', 'close')).rejects.toBe(text);
  });
});
