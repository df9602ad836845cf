import { describe, expect, it } from 'vitest';
import { addApps, removeEntry } from '../../src/split/app-entries';
import { isAdded, listedNames, readCatalog, searchCatalog } from '../../src/split/catalog';
import { addDestination, isDestination } from '../../src/split/destination';

describe('the excluded-destination reader', () => {
  it.each([
    '192.168.1.0/24',
    '10.1.2.3',
    'fd00::/8',
    '0.0.0.0/0',
    '255.255.255.255/32',
    '  10.0.0.0/8  ',
    '::',
    '::1',
    '::/0',
    'fe80::',
    '2001:db8:0:0:0:0:0:1/128',
    '2001:DB8::ABCD',
    '1:2:3:4:5:6:7::',
    '10.0.0.0/08',
  ])('accepts %j', (text) => {
    expect(isDestination(text)).toBe(true);
  });

  it.each([
    ['a group above 255', '256.1.1.1'],
    ['an IPv4 prefix above 32', '10.0.0.0/33'],
    ['two slashes', '10.0.0.0/8/1'],
    ['an IPv6 prefix above 128', 'fd00::/129'],
    ['a host name', 'example.com'],
    ['a slash without digits', '10.0.0.0/'],
    ['a signed prefix', '10.0.0.0/+8'],
    ['a leading zero in a group', '010.0.0.1'],
    ['a leading zero before a zero', '10.00.0.1'],
    ['three groups', '10.0.0'],
    ['five groups', '1.2.3.4.5'],
    ['a blank inside', '10.0.0.0 /8'],
    ['nothing', ''],
    ['a lone colon', ':'],
    ['three colons', ':::'],
    ['two "::"', '1::2::3'],
    ['a group of five digits', 'fd000::1'],
    ['seven groups without "::"', '1:2:3:4:5:6:7'],
    ['nine groups', '1:2:3:4:5:6:7:8:9'],
    ['eight groups beside "::"', '1:2:3:4:5:6:7:8::'],
    ['a single colon at the start', ':1::2'],
    ['an IPv4 tail', '::ffff:10.0.0.1'],
    ['a zone', 'fe80::1%eth0'],
  ])('refuses %s (%j)', (_, text) => {
    expect(isDestination(text)).toBe(false);
  });

  it.each([
    ['stores the trimmed text after the others', ['10.0.0.0/8'], ' fd00::/8 ', { excludedIps: ['10.0.0.0/8', 'fd00::/8'] }],
    ['refuses an invalid text', [], '256.1.1.1', { error: 'split.invalidIp' }],
    ['refuses an exact copy', ['10.0.0.0/8'], '10.0.0.0/8 ', { error: 'split.duplicate' }],
    ['stores an address typed in Persian digits in ASCII digits', [], ' ۱۹۲.۱۶۸.۰.۰/۱۶ ', { excludedIps: ['192.168.0.0/16'] }],
    ['refuses an address in Arabic-Indic digits already held in ASCII', ['10.0.0.0/8'], '١٠.٠.٠.٠/٨', { error: 'split.duplicate' }],
    ['takes a copy in other letters as another entry', ['fd00::/8'], 'FD00::/8', { excludedIps: ['fd00::/8', 'FD00::/8'] }],
  ])('%s', (_, current, text, outcome) => {
    expect(addDestination(current, text)).toEqual(outcome);
  });
});

describe('adding applications', () => {
  const path = 'C:\\Games\\Arena\\arena.exe';

  it.each<[string, string[], string[], ReturnType<typeof addApps>]>([
    ['adds a picked path after the others', ['a.exe'], [path], { apps: ['a.exe', path] }],
    ['refuses a path that differs only in letter case', [path], [path.toUpperCase()], { error: 'split.duplicate' }],
    ['adds only the missing names of a catalog app', ['ARENA.exe'], ['arena.exe', ' launcher.exe ', ''], { apps: ['ARENA.exe', 'launcher.exe'] }],
    ['drops repeats among the candidates', [], ['x.exe', 'X.EXE', 'y.exe'], { apps: ['x.exe', 'y.exe'] }],
    ['refuses blanks as nothing new', ['a.exe'], ['  ', ''], { error: 'split.duplicate' }],
    ['refuses a path with a comma', [], ['C:\\Games\\Arena, Deluxe\\arena.exe'], { error: 'split.commaInEntry' }],
    ['refuses a whole catalog app when one of its names has a comma', [], ['ok.exe', 'a,b.exe'], { error: 'split.commaInEntry' }],
    ['leaves a listed entry with a comma as a repeat', ['a,b.exe'], ['A,B.exe'], { error: 'split.duplicate' }],
  ])('%s', (_, current, candidates, outcome) => {
    expect(addApps(current, candidates)).toEqual(outcome);
  });

  it('removes every entry equal to the one removed, and only those', () => {
    expect(removeEntry(['a.exe', 'A.exe', 'a.exe', 'b.exe'], 'a.exe')).toEqual(['A.exe', 'b.exe']);
  });
});

describe('the catalog', () => {
  const answer = [
    {
      id: 1,
      name: 'Games',
      apps: [
        { id: 11, name: 'Arena', icon_url: 'https://cdn.example/arena.png', popular: true, windows: { process_names: [' arena.exe ', '', 7, 'launcher.exe'] } },
        { id: 12, name: 'Kart', icon_url: 'http://cdn.example/kart.png', windows: { process_names: ['kart.exe'] } },
        { id: 13, name: 'Tactics', icon_url: 'javascript:alert(1)' },
        { id: 14, icon_url: 'https://cdn.example/nameless.png' },
        'not an app',
      ],
    },
    { id: 2, name: 'Chat', apps: [{ id: 21, name: 'Harbor', icon_url: 'data:image/png;base64,AAAA', windows: { process_names: ['harbor.exe'] } }] },
    null,
  ];

  it('keeps https icons only, trimmed names, and the apps that have a name', () => {
    expect(readCatalog(answer)).toEqual([
      {
        id: '1',
        name: 'Games',
        apps: [
          { id: '11', name: 'Arena', icon: 'https://cdn.example/arena.png', popular: true, processNames: ['arena.exe', 'launcher.exe'] },
          { id: '12', name: 'Kart', icon: null, popular: false, processNames: ['kart.exe'] },
          { id: '13', name: 'Tactics', icon: null, popular: false, processNames: [] },
        ],
      },
      { id: '2', name: 'Chat', apps: [{ id: '21', name: 'Harbor', icon: null, popular: false, processNames: ['harbor.exe'] }] },
    ]);
  });

  it.each([
    ['nothing', '', ['Arena', 'Kart', 'Tactics', 'Harbor']],
    ['a part of a name in other letters, padded', '  ART ', ['Kart']],
    ['a name of one category only', 'harb', ['Harbor']],
    ['no name at all', 'zzz', []],
  ])('searched for %s, keeps the matching apps and hides the categories left empty', (_, search, names) => {
    const found = searchCatalog(readCatalog(answer), search);
    expect(found.flatMap((category) => category.apps.map((app) => app.name))).toEqual(names);
    expect(found.every((category) => category.apps.length > 0)).toBe(true);
  });

  it.each([
    ['every name listed, in other letters', ['ARENA.EXE', 'Launcher.exe'], true],
    ['some names listed', ['arena.exe'], false],
    ['a name listed only inside a path', ['C:\\Arena\\arena.exe', 'launcher.exe'], false],
  ])('counts an app as added with %s', (_, apps, added) => {
    const [arena] = readCatalog(answer)[0].apps;
    expect(isAdded(arena, listedNames(apps))).toBe(added);
  });

  it('never counts an app without names as added', () => {
    const tactics = readCatalog(answer)[0].apps[2];
    expect(isAdded(tactics, listedNames([]))).toBe(false);
  });
});
