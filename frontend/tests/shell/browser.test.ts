import { describe, expect, it } from 'vitest';
import {
  browserShell as shell,
  emitFakeEvent,
  setFakeHandler,
  setFakeFacilityHandler,
} from '../../src/shell/browser';

describe('browser shell adapter', () => {
  it('answers a command from its fake handler with a copy of the arguments', async () => {
    const args = { configText: 'x', split: { apps: ['a'] } };
    let received: unknown;
    setFakeHandler('connect', (a) => {
      received = a;
      return '10.0.0.2';
    });
    await expect(shell.invoke('connect', args)).resolves.toBe('10.0.0.2');
    expect(received).toEqual(args);
    expect(received).not.toBe(args);
  });

  it('answers null for a handler that returns nothing', async () => {
    setFakeHandler('disconnect', () => {});
    await expect(shell.invoke('disconnect')).resolves.toBeNull();
  });

  it.each([
    ['a thrown string', () => { throw 'tunnel busy'; }],
    ['a thrown Error', () => { throw new Error('tunnel busy'); }],
    ['a rejected promise', () => Promise.reject('tunnel busy')],
  ])('rejects with plain text for %s', async (_, handler) => {
    setFakeHandler('connect', handler);
    await expect(shell.invoke('connect', {})).rejects.toBe('tunnel busy');
  });

  it.each([
    ['an unknown command', () => shell.invoke('nope'), 'unknown command nope'],
    [
      'an unscripted facility',
      () => shell.facility('window', 'minimize'),
      'not available in the browser: window|minimize',
    ],
  ])('rejects %s', async (_, call, text) => {
    await expect(call()).rejects.toBe(text);
  });

  it('answers a facility call from its fake handler', async () => {
    setFakeFacilityHandler('store', 'get', (a) => `value of ${String(a.key)}`);
    await expect(shell.facility('store', 'get', { key: 'theme' })).resolves.toBe('value of theme');
  });

  it('delivers fake events to the listeners of that name until they unlisten', async () => {
    const seen: unknown[] = [];
    const stop = await shell.listen('wg://log', (p) => seen.push(p));
    await shell.listen('confirm-quit', () => seen.push('wrong listener'));
    emitFakeEvent('wg://log', 'line 1');
    stop();
    emitFakeEvent('wg://log', 'line 2');
    expect(seen).toEqual(['line 1']);
  });
});
