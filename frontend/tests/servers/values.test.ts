import { describe, expect, it } from 'vitest';
import type { ProbeResult } from '../../src/probing';
import type { Service } from '../../src/routes';
import { latencyTone } from '../../src/servers/node-result';
import { probeLines } from '../../src/servers/probe-lines';
import { scanTargets } from '../../src/servers/scan-targets';
import { serviceCells, usageBar } from '../../src/servers/service-cells';
import { serviceSummary } from '../../src/servers/service-summary';
import {
  cooldownEnd,
  occupancyTone,
  readTransferTargets,
  serverDetail,
  serverLabel,
  type TransferServer,
} from '../../src/servers/transfer-targets';
import { other, service, subscription, wireGuard } from '../routes/route-records';
import { textsOf } from './texts';

const gib = 1024 ** 3;
const day = 86_400_000;
const now = Date.parse('2026-03-01T10:00:00Z');
const en = textsOf('en');

const probe = (fields: Partial<ProbeResult>): ProbeResult => ({
  scanId: 's', key: '1:1', handshakeMs: null, dataMs: null, rttMs: null, loss: null, status: 'COMPLETE', ...fields,
});

/** The text as read, without the marks that keep each value in one piece in right-to-left text. */
const plain = (lines: ReturnType<typeof probeLines>) => ({ ...lines, detail: lines.detail.replace(/[\u2066-\u2069]/g, '') });

describe('a tunnel probe result on the servers screen', () => {
  it.each([
    ['a full result', { rttMs: 42.4, handshakeMs: 30.2, loss: 0 }, '42 ms', 'green', 'Working · handshake 30 ms · 0% loss'],
    ['a round trip alone', { rttMs: 7.25 }, '7.3 ms', 'green', 'Working · '],
    ['no round trip, only loss', { status: 'DATA_PLANE_FAILED', loss: 0.25 }, 'No traffic', 'amber', ' · 25% loss'],
    ['a pending data test', { status: 'DATA_PLANE_PENDING', handshakeMs: 41.5 }, 'Testing…', 'muted', 'handshake 42 ms'],
    ['no handshake', { status: 'HANDSHAKE_TIMEOUT' }, 'No response', 'red', ''],
    ['a failed set-up', { status: 'SETUP_FAILED' }, 'Failed', 'red', ''],
    ['a status the page does not know', { status: 'LOST' as ProbeResult['status'] }, 'Failed', 'red', ''],
  ] as const)('%s', (_, fields, main, tone, detail) => {
    expect(plain(probeLines(probe(fields), en, en.format))).toEqual({ main, tone, detail });
  });

  it.each([
    ['fa', 'فعال · هندشیک \u2067۳۰ ms\u2069 · \u2067۲۵٪\u2069 پکت لاس'],
    ['en', 'Working · handshake \u206630 ms\u2069 · \u206625%\u2069 loss'],
  ] as const)('keeps each figure in one piece, in the page direction (%s)', (locale, detail) => {
    const texts = textsOf(locale);
    expect(probeLines(probe({ rttMs: 42, handshakeMs: 30, loss: 0.25 }), texts, texts.format).detail).toBe(detail);
  });

});

describe('scan targets', () => {
  it('take every tunnel of each usable WireGuard connection in order, and nothing of the rest', () => {
    const connections = [wireGuard(7, [70, 71]), subscription(8), other(9), { ...wireGuard(10, [100]), location: null }, wireGuard(11, [110])];
    expect(scanTargets(service(5), connections)).toEqual([
      { serviceId: 5, connectionId: 7, locationId: 1, tunnelId: 70 },
      { serviceId: 5, connectionId: 7, locationId: 1, tunnelId: 71 },
      { serviceId: 5, connectionId: 11, locationId: 1, tunnelId: 110 },
    ]);
    expect(scanTargets(service(5), [subscription(8), subscription(9)])).toEqual([]);
  });
});

describe('the summary of a service on the servers screen', () => {
  const active = (fields: Partial<Service>): Service => ({ ...service(1), ...fields });
  const limited = (remaining: number | null) => ({ unlimited: false, total_bytes: 10 * gib, used_bytes: 5 * gib, remaining_bytes: remaining });

  it.each([
    ['expired', service(1, 'expired'), 'Expired'],
    ['awaiting provisioning', service(1, 'provisioning'), 'Awaiting provisioning'],
    ['active, nothing known', active({}), ''],
    ['days and unlimited traffic', active({ expires_at: new Date(now + 2.5 * day).toISOString(), traffic: { unlimited: true, total_bytes: null, used_bytes: 9, remaining_bytes: null } }), '3 days left · Unlimited traffic'],
    ['the remaining bytes alone', active({ traffic: limited(1.5 * gib) }), '1.5 GB'],
    ['only what was used', active({ traffic: limited(null) }), '5 GB used'],
  ])('%s', (_, record, text) => {
    expect(serviceSummary(record, en, en.format, now)).toBe(text);
  });
});

describe('the cells of a service in the service picker', () => {
  const cells = (fields: Partial<Service>) =>
    serviceCells({ ...service(1), ...fields }, en, en.format, now).map(({ label, value, hint }) => [label, value, hint]);

  it('name the plan by its type, with the title as hint', () => {
    expect(cells({ type_label: 'Gold 30' })[0]).toEqual(['Plan', 'Gold 30', 'Service 1']);
    expect(cells({})[0]).toEqual(['Plan', 'Service 1', null]);
  });

  it('count the days left with the expiry date as hint, or say they are unknown', () => {
    expect(cells({ expires_at: '2026-03-04T09:00:00Z' })[1]).toEqual(['Days left', '3', 'Mar 4, 2026']);
    expect(cells({})[1]).toEqual(['Days left', 'Unknown', null]);
  });

  it.each([
    ['unlimited', { unlimited: true, total_bytes: null, used_bytes: gib, remaining_bytes: null }, ['Used', 'Unlimited', null], null],
    ['limited, remaining known', { unlimited: false, total_bytes: 4 * gib, used_bytes: gib, remaining_bytes: 3 * gib }, ['Remaining', '3 GB', '1 GB / 4 GB'], { width: 25, critical: false }],
    ['limited, only used known', { unlimited: false, total_bytes: 10 * gib, used_bytes: 9 * gib, remaining_bytes: null }, ['Used', '9 GB', '9 GB / 10 GB'], { width: 90, critical: true }],
    ['used beyond the total', { unlimited: false, total_bytes: gib, used_bytes: 2 * gib, remaining_bytes: 0 }, ['Remaining', '0 B', '2 GB / 1 GB'], { width: 100, critical: true }],
    ['no total', { unlimited: false, total_bytes: 0, used_bytes: gib, remaining_bytes: null }, ['Used', '1 GB', null], null],
    ['no traffic record', undefined, ['Used', 'Unknown', null], null],
  ])('traffic %s', (_, traffic, cell, bar) => {
    expect(cells({ traffic })[2]).toEqual(cell);
    expect(usageBar({ ...service(1), traffic })).toEqual(bar);
  });

  it('turns red only from 90 % used', () => {
    const at = (used: number) => usageBar({ ...service(1), traffic: { unlimited: false, total_bytes: 1000, used_bytes: used, remaining_bytes: null } });
    expect(at(899)).toEqual({ width: 90, critical: false });
    expect(at(900)).toEqual({ width: 90, critical: true });
  });
});

describe('transfer targets', () => {
  const server = (fields: Partial<TransferServer>): TransferServer => ({ id: 7, selectable: true, ...fields });

  it.each([
    [{ title: 'Amsterdam 1', type: 'standard' }, 'Amsterdam 1'],
    [{ title: '', type: 'standard' }, 'standard-7'],
    [{ title: null, type: null }, '#7'],
  ])('label a server %#', (fields, label) => {
    expect(serverLabel(server(fields))).toBe(label);
  });

  it.each([
    [{ occupancy_label: 'Low', health_label: 'Good', unavailable_reason: 'Full' }, 'Low · Good'],
    [{ selectable: false, occupancy_label: '', health_label: 'Good', unavailable_reason: 'Full' }, 'Good · Full'],
    [{ selectable: false }, ''],
  ])('describe a server, dropping empty parts %#', (fields, detail) => {
    expect(serverDetail(server(fields))).toBe(detail);
  });

  it.each([
    [100, 'red'], [95, 'red'], [94.9, 'amber'], [80, 'amber'], [79, 'muted'], [0, 'muted'],
  ])('show %d %% occupancy in %s', (percent, tone) => {
    expect(occupancyTone(percent)).toBe(tone);
  });

  it.each([
    [null, null],
    ['2026-03-01T09:59:59Z', null],
    ['2026-03-01T10:00:00Z', null],
    ['2026-03-01T12:30:00Z', Date.parse('2026-03-01T12:30:00Z')],
    ['not a time', null],
  ])('hold a cooldown until %s only while it lies ahead', (until, end) => {
    expect(cooldownEnd({ cooldown_until: until }, now)).toBe(end);
  });

  it('read a sparse answer as unavailable, with no changes counted and no countries', () => {
    expect(readTransferTargets({ countries: 'x' })).toEqual({
      available: false, unavailable_reason: '', max_changes_per_month: null, monthly_change_count: 0, cooldown_until: null, countries: [],
    });
    expect(readTransferTargets(null).available).toBe(false);
    expect(readTransferTargets({ available: 'yes' }).available).toBe(false);
    expect(readTransferTargets({ available: true, countries: [{ country_code: 'NL', country_name: 'Netherlands' }] }).countries)
      .toEqual([{ country_code: 'NL', country_name: 'Netherlands', servers: [] }]);
  });
});

describe('node latency', () => {
  it.each([[0, 'green'], [299.9, 'green'], [300, 'amber'], [999, 'amber'], [1000, 'red']])('%d ms is %s', (ms, tone) => {
    expect(latencyTone(ms)).toBe(tone);
  });
});
