// Values from the page that nest too deeply are refused where they enter, for
// commands and facilities alike, and the program goes on answering.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, startProgram } from './program.mjs';

const arrays = (levels) => '['.repeat(levels) + ']'.repeat(levels);

describe('the depth limit of the page calls', () => {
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
