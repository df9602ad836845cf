// The page's calls through the real program. An answer the back end gives at
// once is the call's own return, one given later (off the window's thread)
// follows by the reply signal; rejections go either way alike. Values from the
// page that nest too deeply are refused where they enter, for commands and
// facilities alike, and the program goes on answering.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startDisplay, startProgram } from './program.mjs';

const arrays = (levels) => '['.repeat(levels) + ']'.repeat(levels);

describe('the page calls', () => {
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

  test('a call nested past the limit is refused with its name, and the next one answered', async () => {
    const cases = [
      ['command', 'log_line', `{"message":${arrays(50000)}}`, 'invalid args for command `log_line`: nested deeper than 128 levels'],
      [
        'facility',
        'store|set',
        `{"path":"deep.json","key":"k","value":${arrays(50000)}}`,
        'invalid args for command `store|set`: nested deeper than 128 levels',
      ],
      ['command', 'log_line', `{"message":${arrays(128)}}`, 'invalid args for command `log_line`: nested deeper than 128 levels'],
      // The arguments' own object is the first of the 128 levels.
      [
        'command',
        'log_line',
        `{"message":${arrays(127)}}`,
        'invalid args `message` for command `log_line`: invalid type: sequence, expected a string',
      ],
    ];
    for (const [kind, name, argsJson, refusal] of cases) {
      assert.deepEqual(await program.callWithText(kind, name, argsJson), { ok: false, payload: refusal }, name);
    }
    assert.deepEqual(await program.call('command', 'log_line', { message: 'still here' }), { ok: true, payload: null });
  });
});
