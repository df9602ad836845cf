// Route probing on the servers screen through the real program, against live
// WireGuard peers: three peers that answer (two direct tunnels, one relay) and
// one endpoint where nothing answers, all tunnels of the demo account's
// WireGuard connection on the account-service stand-in. "Test all" runs the
// back end's prober over every tunnel; each row must show what the peer really
// did, and the service must get one test report per tunnel. The subscription's
// two nodes are measured through the stand-in Xray core against a loopback
// connectivity check. Screenshots of the measured screen in English and in
// Persian go to artefacts/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { demoAccount, startStandIn } from '../../../frontend/stand-in/index.mjs';
import { startCheckServer } from './check-server.mjs';
import { attribute, clickOn, reachStandIn, reloadIn, screenshot, signIn, text } from './page-dom.mjs';
import { startDisplay, startProgram, until } from './program.mjs';
import { startPeers } from './wg-peers.mjs';

const artefacts = join(import.meta.dirname, 'artefacts');

// A scan of four routes ends within seconds; a loaded machine gets plenty more.
const scanLimit = 90_000;

// What the stand-in hands out for the demo subscription (connection 202).
const nodeNames = ['Node 1', 'Node 2'];
const nodeSecrets = ['0b9f4d8e-3a52-4a7e-9c61-2f0e5d7b8a19', '"secret"'];

// Isolation marks keep a figure and its unit together in right-to-left text;
// they are not part of what is read.
const plain = (value) => value?.replace(/[\u2066-\u2069]/g, '') ?? null;

// A colour as the eye sees it: green, red, or the amber between them.
function hueOf(rgb) {
  const [r, g, b] = (/rgba?\((\d+),? (\d+),? (\d+)/.exec(rgb) ?? []).slice(1).map(Number);
  if (g > r && g > b) return 'green';
  if (r > g && r > b) return g > r * 0.4 ? 'amber' : 'red';
  return `neither (${rgb})`;
}

// Every tunnel row of the screen, as shown: its address line, the main line of
// its result with that line's colour, and the small line beneath.
const tunnelRows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-testid=tunnel-row]')].map((row) => {
      const main = row.querySelector('[data-testid=probe-main]');
      const result = row.querySelector('[data-testid=probe-result]').getBoundingClientRect();
      const address = row.querySelector('bdi');
      return {
        address: address?.textContent ?? null,
        addressDirection: address ? getComputedStyle(address).direction : null,
        main: main?.textContent ?? null,
        colour: main ? getComputedStyle(main).color : null,
        detail: row.querySelector('[data-testid=probe-detail]')?.textContent ?? null,
        resultLeft: result.left,
        rowMiddle: row.getBoundingClientRect().left + row.getBoundingClientRect().width / 2,
      };
    }),
  );

// Every node row: its name and its result (the figure, a reason or a word) with the result's colour.
const nodeRows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-testid=node-row]')].map((row) => {
      const result = row.children[2];
      return {
        name: row.children[0]?.textContent ?? null,
        result: result?.textContent ?? null,
        colour: result ? getComputedStyle(result).color : null,
      };
    }),
  );

// Scrolls the screen so that the tunnel card and the node list below it are both in sight.
const showCards = (page) =>
  page.evaluate(() => document.querySelector('[data-testid=connection-card]').scrollIntoView({ block: 'start' }));

const testAllButton = '[data-testid=test-all]';
const nodeTestAllButton = '[data-testid=node-list] button';

// The language's words for what the rows show.
const words = {
  en: { working: 'Working', noResponse: 'No response', testing: 'Testing…', untested: 'Not tested', handshake: 'handshake', digits: '0-9', separator: '.' },
  fa: { working: 'فعال', noResponse: 'بدون پاسخ', testing: 'در حال تست…', untested: 'تست‌نشده', handshake: 'هندشیک', digits: '۰-۹', separator: '٫' },
};

// A figure in milliseconds as the page writes it: one decimal below 10, none above.
const msPattern = ({ digits, separator }) => `([${digits}]+(?:${separator === '.' ? '\\.' : separator}[${digits}])?) ms`;
const readNumber = (figure) =>
  Number(figure.replace(/[۰-۹]/g, (d) => String('۰۱۲۳۴۵۶۷۸۹'.indexOf(d))).replace('٫', '.'));

describe('route probing on the servers screen', () => {
  let rig;
  let check;
  let standIn;
  let display;
  let program;
  let tunnels; // { id, name, address, peer } in the order of the connection's tunnels

  const openServers = async (label) => {
    const { page } = program;
    await clickOn(page, `nav button[title="${label}"]`, `the ${label} navigation button`);
    await until(
      async () => (await tunnelRows(page)).length === tunnels.length && (await text(page, '[data-testid=node-list]')),
      'the servers screen lists every tunnel and the subscription nodes',
      30_000,
    );
  };

  // Presses "Test all" and waits until the scan has ended with a final result in every row.
  const testAllTunnels = async (language) => {
    const { page } = program;
    await clickOn(page, testAllButton, 'Test all');
    await until(async () => (await attribute(page, testAllButton, 'disabled')) !== null, 'the scan starts');
    await until(
      async () => {
        const rows = await tunnelRows(page);
        const settled = rows.every((row) => row.main !== null && !(row.detail ?? '').includes(words[language].testing));
        return settled && (await attribute(page, testAllButton, 'disabled')) === null && rows;
      },
      'every tunnel row shows its final result',
      scanLimit,
    );
    return tunnelRows(page);
  };

  // Presses the subscription's "Test all" and waits until every node shows a figure or a failure.
  // Before it, each node is untested: a scan starts from empty results.
  const testAllNodes = async (language) => {
    const { page } = program;
    const { testing, untested } = words[language];
    await clickOn(page, nodeTestAllButton, "the subscription's Test all");
    return until(
      async () => {
        const rows = await nodeRows(page);
        const settled = rows.every((row) => row.result !== testing && row.result !== untested);
        return settled && (await attribute(page, nodeTestAllButton, 'disabled')) === null && rows;
      },
      'every node shows its result',
      scanLimit,
    );
  };

  // Both nodes measured: a figure each, in the language's digits.
  const checkNodes = (rows, language) => {
    assert.deepEqual(
      rows.map((r) => r.name),
      nodeNames,
    );
    const ms = new RegExp(`^${msPattern(words[language])}$`);
    for (const row of rows) assert.match(row.result, ms, `${row.name} (${hueOf(row.colour)}): ${row.result}`);
  };

  // The rows of a finished scan, read against what each tunnel's peer is.
  const checkRows = (rows, language) => {
    const { working, noResponse, handshake } = words[language];
    const ms = msPattern(words[language]);
    const byAddress = new Map(rows.map((row) => [plain(row.address), row]));
    const shown = new Map();
    for (const tunnel of tunnels) {
      const row = byAddress.get(tunnel.address);
      assert.ok(row, `a row for ${tunnel.name} at ${tunnel.address}: ${JSON.stringify(rows)}`);
      if (tunnel.peer) {
        const roundTrip = new RegExp(`^${ms}$`).exec(plain(row.main));
        assert.ok(roundTrip, `${tunnel.name}: a round trip on the main line, not ${JSON.stringify(row.main)}`);
        assert.equal(hueOf(row.colour), 'green', `${tunnel.name}: ${row.colour}`);
        const beneath = new RegExp(`^${working} · ${handshake} ${ms} · `).exec(plain(row.detail));
        assert.ok(beneath, `${tunnel.name}: the status and handshake beneath, not ${JSON.stringify(row.detail)}`);
        shown.set(tunnel.id, { rtt: readNumber(roundTrip[1]), handshake: readNumber(beneath[1]) });
      } else {
        assert.equal(row.main, noResponse, `${tunnel.name}: ${JSON.stringify(row)}`);
        assert.equal(hueOf(row.colour), 'red', `${tunnel.name}: ${row.colour}`);
        assert.equal(row.detail, null, `${tunnel.name}: nothing was measured, so nothing beneath`);
      }
    }
    return shown;
  };

  before(async () => {
    mkdirSync(artefacts, { recursive: true });
    rig = await startPeers(3);
    const [first, second, third] = rig.peers;
    const wireGuardPeers = [
      { ...first, name: 'Direct one', type: 'direct' },
      { ...second, name: 'Direct two', type: 'direct' },
      { ...third, name: 'Through a relay', type: 'relay' },
      { ...rig.deadEndpoint, name: 'Silent', type: 'direct' },
    ];
    tunnels = wireGuardPeers.map((entry, index) => ({
      id: 301 + index,
      name: entry.name,
      address: `${entry.host}:${entry.port} · udp`,
      peer: rig.peers[index] ?? null,
    }));
    check = await startCheckServer();
    standIn = await startStandIn({ wireGuardPeers });
    display = await startDisplay();
    program = await startProgram(display.name, {
      env: {
        HALVICOR_TEST_CA_FILE: standIn.caFile,
        HALVICOR_ECHO_TARGET: first.tunnelAddress,
        HALVICOR_MEASURE_URL: check.url,
        HALVICOR_MEASURE_CA_FILE: check.caFile,
      },
    });
    await reachStandIn(program.page, standIn.baseUrls);
    await reloadIn(program.page, standIn.baseUrls, 'en');

    const { page } = program;
    await signIn(page, demoAccount);
    await until(() => text(page, 'nav'), 'the signed-in layout shows', 30_000);
  });

  // Each step runs even when an earlier one throws, so nothing outlives the test.
  after(async () => {
    const failures = [];
    for (const step of [
      () => program?.stop(),
      () => display?.stop(),
      () => standIn?.stop(),
      () => check?.stop(),
      () => rig?.stop(),
    ]) {
      try {
        await step();
      } catch (error) {
        failures.push(error);
      }
    }
    if (failures.length) throw new AggregateError(failures, 'the test could not stop everything it started');
  });

  let firstScan; // what the English rows showed, by tunnel id

  test('"Test all" shows a round trip for every live peer and "No response" for the silent endpoint', async (t) => {
    await openServers('Servers');
    for (const row of await tunnelRows(program.page)) {
      assert.equal(row.main, null, `nothing measured before the scan: ${JSON.stringify(row)}`);
    }
    const rows = await testAllTunnels('en');
    for (const row of rows) t.diagnostic(`${plain(row.address)}: ${row.main} | ${plain(row.detail) ?? ''}`);
    firstScan = checkRows(rows, 'en');
    assert.equal(firstScan.size, 3);
  });

  test('the service gets one test report per tunnel, with what the rows show', async () => {
    const reports = await until(
      () => standIn.testReports().length >= tunnels.length && standIn.testReports(),
      'the test reports arrive',
      30_000,
    );
    assert.deepEqual(
      reports.map((r) => r.tunnel_id).sort(),
      tunnels.map((t) => String(t.id)),
      'exactly one report per tunnel',
    );
    for (const tunnel of tunnels) {
      const report = reports.find((r) => r.tunnel_id === String(tunnel.id));
      const { at: _, ...fields } = report;
      if (!tunnel.peer) {
        assert.deepEqual(fields, {
          service: 101,
          connection: 201,
          tunnel_id: String(tunnel.id),
          result: 'timeout',
          handshake_ms: null,
          rtt_ms: null,
          dns_ms: null,
        });
        continue;
      }
      assert.deepEqual(
        { ...fields, handshake_ms: typeof fields.handshake_ms, rtt_ms: typeof fields.rtt_ms },
        {
          service: 101,
          connection: 201,
          tunnel_id: String(tunnel.id),
          result: 'ok',
          handshake_ms: 'number',
          rtt_ms: 'number',
          dns_ms: null,
        },
        tunnel.name,
      );
      assert.ok(Number.isInteger(report.handshake_ms) && report.handshake_ms >= 0, `${tunnel.name}: ${report.handshake_ms}`);
      assert.ok(Number.isInteger(report.rtt_ms) && report.rtt_ms >= 0, `${tunnel.name}: ${report.rtt_ms}`);
      // The page shows one decimal below 10 ms, the report whole milliseconds:
      // the same measurement never lies a millisecond apart.
      const shown = firstScan.get(tunnel.id);
      assert.ok(Math.abs(shown.rtt - report.rtt_ms) < 1, `${tunnel.name}: shown ${shown.rtt}, reported ${report.rtt_ms}`);
      assert.ok(
        Math.abs(shown.handshake - report.handshake_ms) < 1,
        `${tunnel.name}: shown ${shown.handshake}, reported ${report.handshake_ms}`,
      );
    }
  });

  test("the subscription's \"Test all\" measures both nodes through a core and the loopback check", async (t) => {
    const before = check.requests.length;
    const rows = await testAllNodes('en');
    for (const row of rows) t.diagnostic(`${row.name}: ${row.result}`);
    checkNodes(rows, 'en');
    const checks = check.requests.slice(before);
    assert.deepEqual(
      checks.map((r) => `${r.method} ${r.path}`),
      ['GET /generate_204', 'GET /generate_204'],
      'one check per node',
    );
    const stopped = program.log().match(/^.*xray: stopped .*$/gm) ?? [];
    assert.equal(stopped.length, 2, `each measurement stopped its own core:\n${stopped.join('\n')}`);
    await showCards(program.page);
    await screenshot(program.page, artefacts, 'servers-en');
  });

  test("the log has the prober's lines and no private key", () => {
    const log = program.log();
    const scan = /probe: scan=([0-9a-f-]{36}) testing 4 route\(s\)/.exec(log);
    assert.ok(scan, `the scan's first line:\n${log}`);
    assert.match(log, new RegExp(`probe: scan=${scan[1]} done, 4 result\\(s\\)`));
    for (const { peer, name } of tunnels.filter((t) => t.peer)) {
      assert.ok(!log.includes(peer.clientPrivateKey), `${name}: the client private key is in the log`);
      assert.ok(!program.output().includes(peer.clientPrivateKey), `${name}: the client private key is in the output`);
    }
    assert.doesNotMatch(log, /PrivateKey/);
    for (const secret of nodeSecrets) assert.ok(!log.includes(secret), `a node's credential is in the log: ${secret}`);
  });

  test('in Persian the measured screen reads right to left with the same results', async () => {
    const { page } = program;
    await reloadIn(page, standIn.baseUrls, 'fa');
    assert.equal(await attribute(page, 'html', 'dir'), 'rtl');
    await openServers('سرورها');
    const rows = await testAllTunnels('fa');
    assert.equal(checkRows(rows, 'fa').size, 3);
    for (const row of rows) {
      // Addresses keep their order; the result sits on the left, the name on the right.
      assert.equal(row.addressDirection, 'ltr', JSON.stringify(row));
      assert.ok(row.resultLeft < row.rowMiddle, `the result stands on the left in Persian: ${JSON.stringify(row)}`);
    }
    checkNodes(await testAllNodes('fa'), 'fa');
    await showCards(page);
    await screenshot(page, artefacts, 'servers-fa');
  });
});
