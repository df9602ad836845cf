import { describe, expect, it } from 'vitest';
import type { ConnectionRoute } from '../../src/connection';
import { chartCeiling, chartPoints } from '../../src/home/chart-points';
import { formatElapsed } from '../../src/home/elapsed';
import { flagAssets } from '../../src/components/flag-assets';
import { homeView } from '../../src/home/home-view';
import { planDetail, planName } from '../../src/home/plan';
import { quotaColour, ringGeometry } from '../../src/home/quota';
import { buyLink, renewLink, usedFraction } from '../../src/routes';
import { catalogIndex, splitApps, splitSummaryKey } from '../../src/home/split-apps';
import { createFormatters } from '../../src/i18n/formatters';
import { translate } from '../../src/i18n/translate';
import { en } from '../../src/i18n/en';
import type { SubscriptionNode } from '../../src/links';
import type { Service } from '../../src/routes';
import { service, subscription, tunnel, wireGuard } from '../routes/route-records';

describe('elapsed time', () => {
  it.each([
    [0, '0:00'],
    [65, '1:05'],
    [599, '9:59'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
    [36_000 + 61, '10:01:01'],
    [-5, '0:00'],
  ])('%i s reads %s', (seconds, text) => {
    expect(formatElapsed(1_000_000, 1_000_000 + seconds * 1000 + 999)).toBe(text);
  });
});

describe('chart points', () => {
  const sample = (timestamp: number, download = 1.4, upload = 2.6) => ({ timestamp, download, upload });
  const time = (ms: number) => `t${ms}`;

  it('puts 26 zero points 2 s apart in front of a history of 4', () => {
    const points = chartPoints([sample(100_000), sample(102_000), sample(104_000), sample(106_000)], 999_999, time);
    expect(points).toHaveLength(30);
    expect(points[0]).toEqual({ timestamp: 100_000 - 26 * 2000, time: `t${100_000 - 52_000}`, download: 0, upload: 0 });
    expect(points[25]).toMatchObject({ timestamp: 98_000, download: 0 });
    expect(points[26]).toEqual({ timestamp: 100_000, time: 't100000', download: 1, upload: 3 });
  });

  it('counts back from now without a history, and keeps only the last 30 samples', () => {
    expect(chartPoints([], 500_000, time).at(-1)).toMatchObject({ timestamp: 498_000 });
    const long = Array.from({ length: 35 }, (_, i) => sample(i * 2000));
    expect(chartPoints(long, 0, time)[0].timestamp).toBe(5 * 2000);
  });

  it.each([
    [[sample(1, 0, 0)], 1],
    [[sample(1, 5, 9), sample(2, 12, 3)], 12],
  ])('runs the value axis to the largest value, or 1', (history, ceiling) => {
    expect(chartCeiling(chartPoints(history, 0, time))).toBe(ceiling);
  });
});

describe('quota ring', () => {
  it.each([
    [0, 100, 0, '#eda100'],
    [74, 100, 0.74, '#eda100'],
    [80, 100, 0.8, '#fab219'],
    [90, 100, 0.9, '#d03b3b'],
    [250, 100, 1, '#d03b3b'],
    [-3, 100, 0, '#eda100'],
  ])('%i of %i: fraction %f in %s', (used, total, fraction, colour) => {
    expect(usedFraction(used, total)).toBeCloseTo(fraction);
    expect(quotaColour(usedFraction(used, total), '#eda100')).toBe(colour);
  });

  it('draws a 270° track with its gap centred at the bottom', () => {
    const ring = ringGeometry(0.5);
    const dash = (text: string) => text.split(' ').map((part) => Number(part) / ring.circumference);
    expect(ring.radius).toBe(40);
    expect(dash(ring.track)[0]).toBeCloseTo(0.75);
    expect(dash(ring.filled)[0]).toBeCloseTo(0.375);
    expect(dash(ring.filled)[1]).toBe(1);
    // The dash starts 45° past the bottom, so the 90° gap spans 45° either side of it.
    expect(ring.rotation).toBe(135);
  });
});

describe('plan summary', () => {
  const texts = { t: (key: string, values?: Record<string, string | number>) => translate(en, key, values), n: (v: number) => String(v) };
  const format = createFormatters((v) => String(v));
  const now = Date.parse('2026-03-01T00:00:00Z');
  const plan = (fields: Partial<Service>): Service => ({ ...service(1), ...fields });
  const traffic = (fields: object) => ({ unlimited: false, total_bytes: null, used_bytes: 1024, remaining_bytes: null, ...fields });

  it.each([
    ['an active plan by its type', plan({ type_label: 'Gold 30' }), 'Gold 30'],
    ['an active plan without a type by its title', plan({}), 'Service 1'],
    ['an expired plan', plan({ status: 'expired', type_label: 'Gold' }), 'Expired'],
    ['a plan awaiting provisioning', plan({ status: 'provisioning' }), 'Awaiting provisioning'],
  ])('names %s', (_, subject, name) => {
    expect(planName(subject, texts)).toBe(name);
  });

  it.each([
    ['unlimited traffic and days', plan({ traffic: traffic({ unlimited: true }), expires_at: '2026-03-11T00:00:00Z' }), 'Unlimited traffic – 10 days left'],
    ['used of a total', plan({ traffic: traffic({ total_bytes: 2048 }) }), '1 KB of 2 KB used'],
    ['used only when the total is 0', plan({ traffic: traffic({ total_bytes: 0 }) }), '1 KB used'],
    ['days only', plan({ expires_at: '2026-03-02T12:00:00Z' }), '2 days left'],
    ['nothing', plan({}), ''],
  ])('details %s', (_, subject, detail) => {
    expect(planDetail(subject, texts, format, now)).toBe(detail);
  });
});

describe('split summary', () => {
  const catalog = [
    { id: 1, name: 'Games', apps: [
      { id: 10, name: 'Steam', icon_url: 'https://cdn.example/steam.png', windows: { process_names: [' Steam.exe ', ''] } },
      { id: 11, name: 'Insecure', icon_url: 'http://cdn.example/i.png', windows: { process_names: ['insecure.exe'] } },
      { id: 12, name: 'Broken' },
    ] },
    'not a category',
  ];

  it('names entries by the catalog, else by their file name, and takes only https icons', () => {
    const apps = splitApps(['C:\\Games\\STEAM.EXE', 'D:/x/insecure.exe', 'C:\\tools\\other.exe'], catalogIndex(catalog));
    expect(apps).toEqual([
      { label: 'Steam', icon: 'https://cdn.example/steam.png', tooltip: 'Steam — C:\\Games\\STEAM.EXE' },
      { label: 'Insecure', icon: null, tooltip: 'Insecure — D:/x/insecure.exe' },
      { label: 'other.exe', icon: null, tooltip: 'other.exe — C:\\tools\\other.exe' },
    ]);
  });

  it.each([
    [{ mode: 'all', apps: ['a.exe'] }, 'home.splitSummaryAll'],
    [{ mode: 'disallow', apps: [] }, 'home.appsNone'],
    [{ mode: 'allow', apps: ['a.exe'] }, 'home.appsOnlyThese'],
    [{ mode: 'disallow', apps: ['a.exe'] }, 'home.appsAllButThese'],
  ] as const)('summarises %j as %s', (split, key) => {
    expect(splitSummaryKey({ mode: split.mode, apps: [...split.apps] })).toBe(key);
  });
});

describe('flag table', () => {
  const listed = `AC AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ-BO BQ-SA BQ-SE BQ
    BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES-CT ES ET
    EU FI FJ FK FM FO FR GA GB-ENG GB-NIR GB-SCT GB-WLS GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT
    HU IC ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC
    MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK
    PL PM PN PR PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TA TC TD TF TG
    TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS XA XC XK XO YE YT ZA ZM ZW`.split(/\s+/);

  it('has exactly the 265 listed codes, each with an image', () => {
    expect(listed).toHaveLength(265);
    expect(Object.keys(flagAssets).sort()).toEqual([...listed].sort());
    expect(Object.values(flagAssets).every((src) => typeof src === 'string' && src.length > 0)).toBe(true);
  });
});

describe('home view', () => {
  const wgNode: SubscriptionNode = { engine: 'wireguard', id: 'w', name: 'W', protocol: 'wireguard', configText: '' };
  const xrayNode: SubscriptionNode = { engine: 'xray', id: 'x', name: 'X', protocol: 'vless', config: {} };
  const idle = { status: 'idle', route: null } as const;
  const base = { service: service(1), connection: wireGuard(2, [3]), tunnel: tunnel(3), node: null, controller: idle, driverReady: true };

  it.each([
    ['a WireGuard route with the driver ready', {}, true],
    ['a WireGuard route without the driver', { driverReady: false }, false],
    ['an expired service', { service: service(1, 'expired') }, false],
    ['an unavailable connection', { connection: { ...wireGuard(2, [3]), available: false } }, false],
    ['no tunnel', { tunnel: null }, false],
    ['an Xray node without the driver', { connection: subscription(4), tunnel: null, node: xrayNode, driverReady: false }, true],
    ['a WireGuard node with the driver ready', { connection: subscription(4), tunnel: null, node: wgNode }, true],
    ['a WireGuard node without the driver', { connection: subscription(4), tunnel: null, node: wgNode, driverReady: false }, false],
    ['a subscription without a node', { connection: subscription(4), tunnel: null }, false],
  ])('can connect %s: %s', (_, change, expected) => {
    expect(homeView({ ...base, ...change }).canConnect).toBe(expected);
  });

  const route: ConnectionRoute = {
    kind: 'subscription', serviceId: 1, serviceTitle: 'S', connectionId: 4, connectionName: 'Sub', nodeId: 'x', nodeName: 'Paris',
  };

  it.each([
    ['idle: the selected location', idle, { place: 'Germany', detail: 'Tunnel 3', flagCode: 'DE', locationName: 'Frankfurt', statusKey: 'home.tapToConnect' }],
    ['connected: the live route', { status: 'connected', route }, { place: 'Paris', detail: 'Sub', flagCode: null, locationName: null, statusKey: 'home.connected' }],
    ['connected without a known route', { status: 'connected', route: null }, { place: null, flagCode: undefined, busy: false }],
    ['disconnecting', { status: 'disconnecting', route }, { busy: true, statusKey: 'home.disconnecting', place: 'Germany' }],
  ] as const)('shows %s', (_, controller, expected) => {
    expect(homeView({ ...base, controller })).toMatchObject(expected);
  });

  it.each([
    [{ links: { buy_url: 'https://shop.example/buy' } }, 'https://shop.example/buy'],
    [{ links: { buy_url: 'javascript:alert(1)' } }, 'https://www.pelvane.example/pricing'],
    [null, 'https://www.pelvane.example/pricing'],
  ])('buys at the service\'s http(s) address, else the brand\'s', (init, link) => {
    expect(buyLink(init)).toBe(link);
  });

  it('renews only at an http(s) address', () => {
    expect(renewLink({ ...service(1), renewal: { url: 'https://shop.example/r', near_expiry: false } })).toBe('https://shop.example/r');
    expect(renewLink({ ...service(1), renewal: { url: 'file:///etc/passwd', near_expiry: true } })).toBeNull();
  });
});
