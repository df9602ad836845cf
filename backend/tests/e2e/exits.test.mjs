// Both routes through the page's bridge, the tray, the close request and every
// way out of the program, against the real program with the stand-in SDK and
// core beside it, under Xvfb with a tray host.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { childrenNamed, programEnv, programPath, startDisplay, startProgram, until } from './program.mjs';
import { chooseItem, chooseTrayItem, click, openTrayMenu, startTrayHost, trayIcon } from './desktop.mjs';
import { startInvoke } from './invoke.mjs';

const wireGuardText = [
  '[Interface]',
  'PrivateKey = cHJpdmF0ZQ==',
  'Address = 10.8.0.2/32',
  '[Peer]',
  'PublicKey = cHVibGlj',
  'AllowedIPs = 0.0.0.0/0',
  'Endpoint = vpn.example:51820',
].join('\n');

// Internet Settings values as the stand-in stores them: type and raw bytes.
const text = (ascii) => ({
  type: 1,
  data: [...ascii].map((c) => c.charCodeAt(0).toString(16).padStart(2, '0') + '00').join('') + '0000',
});
const usersOwn = { ProxyEnable: { type: 4, data: '01000000' }, ProxyServer: text('corp:8080') };

function withSettings(tempDir) {
  const settings = join(tempDir, 'internet-settings.json');
  writeFileSync(settings, JSON.stringify({ values: usersOwn }));
  return { HALVICOR_INTERNET_SETTINGS: settings, HALVICOR_SDK_JOURNAL: join(tempDir, 'sdk-journal.jsonl') };
}

const settingsOf = (program) =>
  JSON.parse(readFileSync(join(program.tempDir, 'internet-settings.json'), 'utf8')).values;

const alive = (pid) => {
  try {
    return !readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');
  } catch {
    return false;
  }
};

async function visible(program) {
  const reply = await program.call('facility', 'window|is_visible');
  assert.equal(reply.ok, true);
  return reply.payload;
}

async function command(program, name, args = {}) {
  const reply = await program.call('command', name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply.payload)}`);
  return reply.payload;
}

// The page's proxy-mode configuration in short: statistics on 10853, HTTP on 10809.
const proxyMode = {
  configJson: JSON.stringify({
    api: { tag: 'api', services: ['StatsService'] },
    stats: {},
    inbounds: [
      { tag: 'api', listen: '127.0.0.1', port: 10853, protocol: 'dokodemo-door', settings: { address: '127.0.0.1' } },
      { tag: 'http', listen: '127.0.0.1', port: 10809, protocol: 'http' },
    ],
    outbounds: [{ tag: 'proxy', protocol: 'freedom' }],
  }),
  proxyAddress: '127.0.0.1:10809',
};

// One exchange with a loopback echo server through the core's HTTP inbound.
async function echoThroughProxy(message) {
  const echo = createServer((socket) => socket.pipe(socket));
  await new Promise((done) => echo.listen(0, '127.0.0.1', done));
  const { port } = echo.address();
  try {
    const socket = connect(10809, '127.0.0.1');
    let received = '';
    socket.on('data', (d) => (received += d));
    socket.write(`CONNECT 127.0.0.1:${port} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
    await until(() => received.includes('\r\n\r\n'), 'the tunnel is open');
    assert.match(received, /^HTTP\/1\.[01] 200/);
    received = '';
    socket.write(message);
    await until(() => received === message, 'the echo comes back');
    socket.destroy();
  } finally {
    echo.close();
  }
}

describe('routes, tray and exits of the program', () => {
  let display;
  let trayHost;
  let program;

  before(async () => {
    display = await startDisplay();
    trayHost = await startTrayHost(display.name);
  });

  after(async () => {
    await program?.stop();
    trayHost?.stop();
    display?.stop();
  });

  const start = async () => {
    await program?.stop();
    program = await startProgram(display.name, { env: withSettings });
    await trayIcon(display.name);
    return program;
  };

  test('a WireGuard route and an Xray route connect and disconnect through the bridge', async () => {
    await start();
    assert.equal(await command(program, 'connect', { configText: wireGuardText, mode: 'kernel' }), '10.8.0.2');
    assert.deepEqual(await command(program, 'connection_status'), {
      connected: true,
      active: true,
      address: '10.8.0.2',
    });
    assert.equal((await command(program, 'tunnel_stats')).timeSinceLastHandshake, 0);
    assert.equal(await command(program, 'disconnect'), null);
    assert.deepEqual(await command(program, 'connection_status'), { connected: false, active: false, address: null });
    assert.match(program.log(), /connect: tunnel up \(local ip 10\.8\.0\.2\)\n.*disconnect: tunnel down\n/s);

    assert.equal(await command(program, 'xray_start', proxyMode), null);
    assert.deepEqual(await command(program, 'xray_status'), { running: true, present: true });
    assert.deepEqual(await command(program, 'xray_stats'), { uplink: 0, downlink: 0 });
    await echoThroughProxy('through the core');
    const traffic = await command(program, 'xray_stats');
    assert.ok(traffic.uplink > 0 && traffic.downlink > 0, JSON.stringify(traffic));
    assert.equal((await command(program, 'xray_core_status')).version, '1.8.24');
    assert.deepEqual(settingsOf(program).ProxyServer, text('127.0.0.1:10809'));
    const [core] = childrenNamed(program.pid, 'xray');
    assert.ok(core, 'the core runs as a child of the program');

    assert.equal(await command(program, 'disconnect'), null);
    assert.deepEqual(await command(program, 'xray_status'), { running: false, present: false });
    assert.equal(alive(core), false);
    assert.deepEqual(settingsOf(program), usersOwn);
  });

  test('the tray shows the window on a left click and opens its menu on a right click', async () => {
    await start();
    await command(program, 'set_minimize_to_tray', { enabled: true });
    await program.call('facility', 'window|close');
    await until(async () => !(await visible(program)), 'the window hides');

    const menu = await openTrayMenu(display.name);
    // A call answered on the window's thread comes after the click it already took.
    await command(program, 'log_file_path');
    assert.equal(await visible(program), false, 'a right click only opens the menu');
    chooseItem(display.name, menu, 0);
    await until(() => visible(program), 'Show brings the window back');

    await program.call('facility', 'window|close');
    await until(async () => !(await visible(program)), 'the window hides again');
    click(display.name, await trayIcon(display.name), 1);
    await until(() => visible(program), 'a left click brings the window back');

    assert.equal(await command(program, 'set_tray_labels', { labels: { show: 'نمایش', quit: 'خروج' } }), null);
    await program.call('facility', 'window|close');
    await until(async () => !(await visible(program)), 'the window hides once more');
    await chooseTrayItem(display.name, 0);
    await until(() => visible(program), 'the translated Show still shows the window');
    assert.equal(program.exitCode, undefined);
  });

  test('closing with a tunnel up asks the page, and quit_app takes the tunnel down and ends', async () => {
    await start();
    await command(program, 'set_minimize_to_tray', { enabled: false });
    await command(program, 'connect', { configText: wireGuardText });
    await program.listen();

    await program.call('facility', 'window|close');
    await until(async () => (await program.events()).length === 1, 'the page is asked');
    assert.deepEqual(await program.events(), [{ name: 'confirm-quit', payload: null }]);
    assert.equal(await visible(program), true);

    // Tray Quit with the window hidden brings it back and asks again.
    await command(program, 'set_minimize_to_tray', { enabled: true });
    await program.call('facility', 'window|close');
    await until(async () => !(await visible(program)), 'the window hides');
    await chooseTrayItem(display.name, 1);
    await until(async () => (await program.events()).length === 2, 'the page is asked again');
    assert.equal(await visible(program), true);
    assert.deepEqual(await command(program, 'connection_status'), {
      connected: true,
      active: true,
      address: '10.8.0.2',
    });

    program.call('command', 'quit_app').catch(() => {});
    assert.equal(await program.exited, 0);
    assert.match(program.log(), /disconnect: tunnel down\n$/);
  });

  test('Quit in the tray with only a core in proxy mode stops it and restores the proxy settings', async () => {
    await start();
    await command(program, 'xray_start', proxyMode);
    const [core] = childrenNamed(program.pid, 'xray');
    assert.ok(core);
    await program.listen();
    await chooseTrayItem(display.name, 1);
    assert.equal(await program.exited, 0);
    assert.equal(alive(core), false);
    assert.deepEqual(settingsOf(program), usersOwn);
    assert.match(program.log(), /xray: stopped \(exit code: 1\)\n.*sysproxy: restored\n/s);
  });

  test('the page ending the program goes through the same clean-up', async () => {
    await start();
    await command(program, 'xray_start', proxyMode);
    const [core] = childrenNamed(program.pid, 'xray');
    program.call('facility', 'process|exit', { code: 3 }).catch(() => {});
    assert.equal(await program.exited, 3);
    assert.equal(alive(core), false);
    assert.deepEqual(settingsOf(program), usersOwn);
  });

  // The system ending the program (a service manager, a closed terminal, the
  // session's end) goes through Quit's clean-up before the program ends.
  const systemExits = [
    { route: 'proxy mode', signal: 'SIGTERM', code: 143 },
    { route: 'WireGuard', signal: 'SIGTERM', code: 143 },
    { route: 'WireGuard', signal: 'SIGHUP', code: 129 },
  ];
  for (const { route, signal, code } of systemExits) {
    test(`${signal} with ${route} connected cleans up before the program ends`, async () => {
      await start();
      const journal = () => readFileSync(join(program.tempDir, 'sdk-journal.jsonl'), 'utf8');
      if (route === 'proxy mode') {
        await command(program, 'xray_start', proxyMode);
        assert.deepEqual(settingsOf(program).ProxyServer, text('127.0.0.1:10809'));
      } else {
        await command(program, 'connect', { configText: wireGuardText });
        assert.doesNotMatch(journal(), /stop_tunnel/);
      }
      const [core] = childrenNamed(program.pid, 'xray');
      process.kill(program.pid, signal);
      // A program ended where it stood would leave its core behind on the test's ports.
      const exited = await program.exited;
      const coreLeft = core !== undefined && alive(core);
      if (coreLeft) process.kill(core);
      assert.equal(exited, code);
      assert.match(program.log(), new RegExp(`exit: asked by the system \\(${signal}\\)\n`));
      if (route === 'proxy mode') {
        assert.equal(coreLeft, false);
        assert.deepEqual(settingsOf(program), usersOwn);
        assert.match(program.log(), /asked by the system.*\n.*xray: stopped \(exit code: 1\)\n.*sysproxy: restored\n/s);
      } else {
        assert.match(program.log(), /asked by the system.*\n(.*\n)*.*disconnect: tunnel down\n/);
        assert.match(journal(), /stop_tunnel/);
      }
    });
  }

  test('a second start shows the hidden window', async () => {
    await start();
    await program.call('facility', 'window|close');
    await until(async () => !(await visible(program)), 'the window hides');
    const second = spawnSync(programPath, [], {
      env: programEnv(display.name, program.tempDir),
      timeout: 30000,
      encoding: 'utf8',
    });
    assert.equal(second.status, 0, second.stderr);
    await until(() => visible(program), 'the running instance shows its window');
  });

  test('relaunch ends this process and the new one becomes the running instance', async () => {
    await start();
    await command(program, 'connect', { configText: wireGuardText });
    program.call('command', 'relaunch').catch(() => {});
    assert.equal(await program.exited, 0);
    assert.match(program.log(), /disconnect: tunnel down\n/);
    const banners = () => [...program.log().matchAll(/=== Halvicor start \(pid (\d+)\)/g)].map((m) => Number(m[1]));
    const next = await until(() => banners().find((pid) => pid !== program.pid), 'the new process starts');
    try {
      await until(() => program.log().includes(`[${next}] sdk loaded from`), 'the new process runs as the instance');
      // A later start hands over to the new process, which is still there.
      const third = spawnSync(programPath, [], {
        env: programEnv(display.name, program.tempDir),
        timeout: 30000,
        encoding: 'utf8',
      });
      assert.equal(third.status, 0, third.stderr);
      assert.equal(banners().length, 3);
      assert.equal(alive(next), true);
    } finally {
      process.kill(next);
    }
  });
});

describe('the driver without a window', () => {
  test('SIGTERM in proxy mode runs the exit clean-up and ends with the last line of an exit', async () => {
    const tempDir = mkdtempSync(join(tmpdir(), 'halvicor-e2e-invoke-'));
    const invoke = startInvoke({ ...withSettings(tempDir), TMPDIR: tempDir, XDG_DATA_HOME: tempDir });
    try {
      assert.deepEqual(await invoke.command('xray_start', proxyMode), { reply: null });
      assert.deepEqual(settingsOf({ tempDir }).ProxyServer, text('127.0.0.1:10809'));
      const [core] = childrenNamed(invoke.pid, 'xray');
      invoke.kill('SIGTERM');
      const exited = await invoke.exited;
      const coreLeft = core !== undefined && alive(core);
      if (coreLeft) process.kill(core);
      assert.equal(exited, 143);
      assert.equal(coreLeft, false);
      await until(() => invoke.unanswered().length > 0, 'the last line is read');
      assert.deepEqual(invoke.unanswered().at(-1), { exit: 143 });
      assert.deepEqual(settingsOf({ tempDir }), usersOwn);
      const log = readFileSync(join(tempDir, 'pelvane-vpn-core.log'), 'utf8');
      assert.match(log, /exit: asked by the system \(SIGTERM\)\n.*xray: stopped .*\n.*sysproxy: restored\n/s);
    } finally {
      invoke.kill('SIGKILL');
    }
  });
});
