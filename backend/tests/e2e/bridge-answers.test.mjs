// The page's calls through the real program: an answer the back end gives at
// once is the call's own return, one given later (off the window's thread)
// follows by the reply signal; rejections go either way alike.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startDisplay, startProgram } from './program.mjs';

describe('the answers to the page calls', () => {
  let display;
  let program;

  before(async () => {
    display = await startDisplay();
    program = await startProgram(display.name);
  });

  after(async () => {
    await program?.stop();
    display?.stop();
  });

  test('each call is answered once, at once as its return or later by the reply signal', async () => {
    const cases = [
      // The main thread's commands and the facilities answer at once, as does
      // every refusal; the blocking commands answer later.
      [
        'command',
        'log_file_path',
        {},
        { via: 'return', ok: true, payload: join(program.tempDir, 'pelvane-vpn-core.log') },
      ],
      ['command', 'no_such_command', {}, { via: 'return', ok: false, payload: 'unknown command no_such_command' }],
      ['facility', 'app|name', {}, { via: 'return', ok: true, payload: 'Halvicor' }],
      [
        'facility',
        'fs|read_file',
        { path: '/etc/passwd' },
        { via: 'return', ok: false, payload: 'fs|read_file not allowed by the permission table' },
      ],
      ['command', 'xray_stop', {}, { via: 'reply', ok: true, payload: null }],
      [
        'command',
        'xray_start',
        {},
        {
          via: 'reply',
          ok: false,
          payload: 'invalid args `configJson` for command `xray_start`: command xray_start missing required key configJson',
        },
      ],
    ];
    for (const [kind, name, args, answer] of cases) {
      assert.deepEqual(await program.callVia(kind, name, args), answer, name);
    }
  });
});
