import { describe, expect, it } from 'vitest';
import { defaultSettings, loadSettings } from '../../src/settings/settings';

const defaults = defaultSettings();

describe('loadSettings', () => {
  it('gives the brand defaults when nothing is stored', () => {
    expect(loadSettings(null)).toEqual({
      theme: 'system',
      tunnelMode: 'kernel',
      xrayMode: 'tun',
      killSwitch: false,
      minimizeToTray: true,
      junkEnabled: true,
      junkJc: 3,
      junkJmin: 1,
      junkJmax: 3,
      junkJd: null,
      split: { mode: 'all', apps: [], excludedIps: [] },
      mtu: 1420,
      selection: { serviceId: null, connectionId: null, tunnelId: null, nodeId: null },
    });
  });

  it.each([
    ['an empty text', ''],
    ['text that is not JSON', '{theme: dark'],
    ['JSON null', 'null'],
    ['a JSON number', '42'],
    ['a JSON text', '"dark"'],
    ['a JSON list', '[{"theme":"dark"}]'],
  ])('gives the defaults for %s', (_, stored) => {
    expect(loadSettings(stored)).toEqual(defaults);
  });

  it('completes a record of an older version, keeping what it stored', () => {
    const stored = JSON.stringify({ theme: 'dark', junkJc: 7, split: { mode: 'allow' }, legacyFlag: 1 });
    expect(loadSettings(stored)).toEqual({
      ...defaults,
      theme: 'dark',
      junkJc: 7,
      split: { mode: 'allow', apps: [], excludedIps: [] },
      legacyFlag: 1,
    });
  });

  it.each([
    ['a partial selection', { selection: { serviceId: 5 } }, { ...defaults.selection, serviceId: 5 }, defaults.split],
    ['a split that is not an object', { split: 'allow' }, defaults.selection, defaults.split],
    ['a selection that is null', { selection: null }, defaults.selection, defaults.split],
    ['a split that is a list', { split: ['a.exe'] }, defaults.selection, defaults.split],
  ])('overlays sub-records field by field with %s', (_, stored, selection, split) => {
    const loaded = loadSettings(JSON.stringify(stored));
    expect(loaded.selection).toEqual(selection);
    expect(loaded.split).toEqual(split);
  });

  it('takes stored values unchecked and unknown fields along', () => {
    const loaded = loadSettings('{"mtu":9000,"junkJmin":null,"theme":"sepia"}');
    expect(loaded).toMatchObject({ mtu: 9000, junkJmin: null, theme: 'sepia' });
  });

  it('does not let a stored "__proto__" change the record', () => {
    const loaded = loadSettings('{"__proto__":{"killSwitch":true}}');
    expect(loaded.killSwitch).toBe(false);
    expect(Object.getPrototypeOf(loaded)).toBe(Object.prototype);
  });
});
