import { spawnSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { programEnv, programPath, startDisplay, startProgram, until, windowProperties } from './program.mjs';

describe('the program under a display', () => {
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

  test('loads the embedded page from the app scheme and reaches the back end', async () => {
    assert.equal(program.page.url(), 'app://localhost/index.html');
    // Chromium 102 lacks what Playwright's visibility checks use: poll the DOM instead.
    const title = await program.page
      .waitForFunction(() => document.querySelector('[data-testid=window-title]')?.textContent)
      .then((handle) => handle.jsonValue());
    assert.equal(title, 'Halvicor');
    const logPath = await program.call('command', 'log_file_path');
    assert.deepEqual(logPath, { ok: true, payload: join(program.tempDir, 'pelvane-vpn-core.log') });
  });

  test('the log starts with the start banner', () => {
    const first = program.log().split('\n')[0];
    assert.match(
      first,
      /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(\d+)\] === Halvicor start \(pid \1\) v1\.2\.6 log=.*pelvane-vpn-core\.log ===$/,
    );
  });

  test('a command answers with its reply, and with a plain-text rejection', async () => {
    const reply = await program.call('command', 'log_line', { message: 'hello from the page' });
    assert.deepEqual(reply, { ok: true, payload: null });
    assert.match(program.log(), /\] ui: hello from the page\n/);

    const rejected = await program.call('command', 'log_line', {});
    assert.deepEqual(rejected, {
      ok: false,
      payload: 'invalid args `message` for command `log_line`: command log_line missing required key message',
    });

    const unknown = await program.call('command', 'Log_Line', { message: 'x' });
    assert.equal(unknown.ok, false);
  });

  test('facility calls outside the permission table or its scopes are refused', async () => {
    const cases = [
      ['window|set_size', {}, /not allowed by the permission table/],
      ['window|hide', {}, /not allowed by the permission table/],
      ['opener|open_url', { url: 'file:///etc/passwd' }, /outside the allowed scope/],
      ['http|fetch', { url: 'http://127.0.0.1/' }, /outside the allowed scope/],
      ['shell|execute', {}, /not allowed by the permission table/],
    ];
    for (const [name, args, expected] of cases) {
      const result = await program.call('facility', name, args);
      assert.equal(result.ok, false, name);
      assert.match(result.payload, expected, name);
    }
    const size = await program.call('facility', 'window|inner_size');
    assert.deepEqual(size, { ok: true, payload: { width: 1080, height: 740 } });
  });

  test('the window has no system decorations and cannot be made smaller than 880x620', () => {
    const window = windowProperties(display.name);
    assert.ok(window, 'the window "Halvicor" exists');
    assert.match(window.info, /Width: 1080/);
    assert.match(window.info, /Height: 740/);
    assert.match(window.props, /program specified minimum size: 880 by 620/);
    // Motif hints with decorations off: flags 2, decorations 0.
    assert.match(window.props, /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x\d+, 0x0/);
  });

  test('the main frame does not navigate away from the embedded page', async () => {
    await program.page.evaluate(() => {
      window.location.href = 'https://example.invalid/';
    });
    // The refusal is logged when the shell turns the request down; by then the frame has stayed.
    await until(() => /shell: refused navigation away from the page/.test(program.log()), 'the refusal');
    assert.equal(program.page.url(), 'app://localhost/index.html');
  });

  test('a second start writes its banner, hands over and exits 0', () => {
    const second = spawnSync(programPath, [], {
      env: programEnv(display.name, program.tempDir),
      timeout: 30000,
      encoding: 'utf8',
    });
    assert.equal(second.status, 0, second.stderr);
    const banners = program.log().match(/=== Halvicor start \(pid \d+\)/g);
    assert.equal(banners.length, 2);
    assert.equal(second.stderr.includes('[Halvicor] === Halvicor start'), true);
  });
});

describe('the program on a desktop without a tray', () => {
  test('closing the window with hiding to the tray chosen ends the program instead of hiding it for good', async () => {
    const display = await startDisplay();
    const program = await startProgram(display.name);
    try {
      assert.deepEqual(await program.call('command', 'set_minimize_to_tray', { enabled: true }), { ok: true, payload: null });
      // The call may go unanswered: the program ends on it.
      program.call('facility', 'window|close').catch(() => {});
      const stillRunning = new Promise((done) => setTimeout(() => done('still running'), 20_000).unref());
      assert.equal(await Promise.race([program.exited, stillRunning]), 0);
      assert.match(program.log(), /window: closing the window quits because no system tray is available/);
    } finally {
      await program.stop();
      display.stop();
    }
  });
});
