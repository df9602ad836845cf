import { describe, expect, it } from 'vitest';
import { emitFakeEvent, setFakeFacilityHandler } from '../../src/shell/browser';
import { readDownloadEvent, readUpdateRecord, updater, type DownloadEvent } from '../../src/shell/updater';

describe('the update record of a check', () => {
  it.each([
    ['nothing found', null, null],
    [
      'a full record',
      { rid: 7, version: '1.3.0', currentVersion: '1.2.6', body: 'Faster start', date: '2025-03-01' },
      { rid: 7, version: '1.3.0', currentVersion: '1.2.6', body: 'Faster start', date: '2025-03-01' },
    ],
    [
      'a record without notes or date',
      { rid: 1, version: '2.0.0' },
      { rid: 1, version: '2.0.0', currentVersion: null, body: null, date: null },
    ],
  ])('reads %s', (_, answer, expected) => {
    expect(readUpdateRecord(answer)).toEqual(expected);
  });

  it.each([
    ['a text', 'update'],
    ['a record without a version', { rid: 1 }],
    ['a record without its handle', { version: '1.3.0' }],
    ['a list', [{ rid: 1, version: '1.3.0' }]],
  ])('takes %s for a failed check', (_, answer) => {
    expect(() => readUpdateRecord(answer)).toThrow('not an update');
  });
});

describe('the download events', () => {
  it.each<[string, unknown, DownloadEvent | null]>([
    ['a start with a length', { event: 'Started', data: { contentLength: 4096 } }, { event: 'Started', data: { contentLength: 4096 } }],
    ['a start without a length', { event: 'Started', data: {} }, { event: 'Started', data: { contentLength: null } }],
    ['a start with a null length', { event: 'Started', data: { contentLength: null } }, { event: 'Started', data: { contentLength: null } }],
    ['a chunk', { event: 'Progress', data: { chunkLength: 512 } }, { event: 'Progress', data: { chunkLength: 512 } }],
    ['a chunk without a length', { event: 'Progress', data: {} }, null],
    ['the end', { event: 'Finished' }, { event: 'Finished' }],
    ['an unknown event', { event: 'Paused' }, null],
    ['a text', 'Started', null],
  ])('reads %s', (_, payload, expected) => {
    expect(readDownloadEvent(payload)).toEqual(expected);
  });
});

describe('updater', () => {
  it('passes the held update and a channel of its own, and hears only that channel while it runs', async () => {
    const calls: Record<string, unknown>[] = [];
    setFakeFacilityHandler('updater', 'download_and_install', (args) => {
      calls.push(args);
      const channel = String(args.channel);
      emitFakeEvent('updater://download/elsewhere', { event: 'Progress', data: { chunkLength: 99 } });
      emitFakeEvent(channel, { event: 'Started', data: { contentLength: 10 } });
      emitFakeEvent(channel, { event: 'Progress', data: { chunkLength: 4 } });
      emitFakeEvent(channel, { event: 'Finished' });
      return null;
    });
    const heard: DownloadEvent[] = [];
    const update = { rid: 3, version: '1.3.0', currentVersion: null, body: null, date: null };
    await updater.downloadAndInstall(update, (event) => heard.push(event));

    expect(calls).toEqual([{ rid: 3, channel: expect.stringMatching(/^updater:\/\/download\/\d+$/) }]);
    expect(heard.map((e) => e.event)).toEqual(['Started', 'Progress', 'Finished']);
    emitFakeEvent(String(calls[0].channel), { event: 'Progress', data: { chunkLength: 1 } });
    expect(heard).toHaveLength(3);
  });

  it('stops listening when the operation fails, and rejects with the shell\'s text', async () => {
    let channel = '';
    setFakeFacilityHandler('updater', 'download', (args) => {
      channel = String(args.channel);
      throw 'signature does not verify';
    });
    const heard: DownloadEvent[] = [];
    const update = { rid: 1, version: '1.3.0', currentVersion: null, body: null, date: null };
    await expect(updater.download(update, (event) => heard.push(event))).rejects.toBe('signature does not verify');
    emitFakeEvent(channel, { event: 'Finished' });
    expect(heard).toEqual([]);
  });
});
