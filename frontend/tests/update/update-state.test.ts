import { describe, expect, it } from 'vitest';
import { updateStatusKey } from '../../src/settings-screen/update-status';
import {
  downloadedShare,
  initialUpdateState,
  updateReducer,
  type UpdateAction,
  type UpdateState,
} from '../../src/update/update-state';

const run = (actions: UpdateAction[], from: UpdateState = initialUpdateState) => actions.reduce(updateReducer, from);
const afterFailure: UpdateState = { ...initialUpdateState, phase: 'error', error: 'no space left' };

describe('update phases', () => {
  it.each<[string, UpdateAction[], Partial<UpdateState>, UpdateState?]>([
    ['a check that finds nothing', [{ type: 'checking' }, { type: 'nothingFound' }], { phase: 'idle', lastCheck: 'upToDate' }],
    [
      'a check that finds an update',
      [{ type: 'checking' }, { type: 'found', version: '1.3.0', notes: 'Faster' }],
      { phase: 'available', version: '1.3.0', notes: 'Faster', lastCheck: null },
    ],
    ['a failed check at start', [{ type: 'checking' }, { type: 'checkFailed', userStarted: false }], { phase: 'idle', lastCheck: null }],
    ['a failed check the user started', [{ type: 'checking' }, { type: 'checkFailed', userStarted: true }], { phase: 'idle', lastCheck: 'failed' }],
    [
      'a failed check after one that found nothing',
      [{ type: 'checking' }, { type: 'nothingFound' }, { type: 'checking' }, { type: 'checkFailed', userStarted: true }],
      { lastCheck: 'failed' },
    ],
    [
      'a dismissed offer',
      [{ type: 'checking' }, { type: 'found', version: '1.3.0', notes: null }, { type: 'dismissed' }],
      { phase: 'idle', version: '1.3.0', lastCheck: null },
    ],
    ['a download begun', [{ type: 'downloading' }], { phase: 'downloading', progress: { downloaded: 0, total: null } }],
    [
      'a download with its length',
      [{ type: 'downloading' }, { type: 'started', contentLength: 4000 }, { type: 'chunk', length: 1000 }, { type: 'chunk', length: 500 }],
      { progress: { downloaded: 1500, total: 4000 } },
    ],
    [
      'a download without a length',
      [{ type: 'downloading' }, { type: 'started', contentLength: null }, { type: 'chunk', length: 1536 }],
      { progress: { downloaded: 1536, total: null } },
    ],
    [
      'a failed download',
      [{ type: 'downloading' }, { type: 'chunk', length: 10 }, { type: 'failed', message: 'signature does not verify' }],
      { phase: 'error', error: 'signature does not verify' },
    ],
    [
      'a chunk after the failure',
      [{ type: 'downloading' }, { type: 'failed', message: 'x' }, { type: 'chunk', length: 10 }, { type: 'started', contentLength: 9 }],
      { phase: 'error', progress: { downloaded: 0, total: null } },
    ],
    ['a dismissed failure', [{ type: 'dismissed' }], { phase: 'idle', error: 'no space left' }, afterFailure],
  ])('%s', (_, actions, expected, from = initialUpdateState) => {
    expect(run(actions, from)).toMatchObject(expected);
  });

  it.each<[string, UpdateAction]>([
    ['a check', { type: 'checking' }],
    ['a download', { type: 'downloading' }],
  ])('%s clears the last failure', (_, action) => {
    expect(updateReducer(afterFailure, action).error).toBeNull();
  });
});

describe('the share downloaded', () => {
  it.each([
    [{ downloaded: 1000, total: 4000 }, 25],
    [{ downloaded: 3999, total: 4000 }, 99],
    [{ downloaded: 4000, total: 4000 }, 100],
    [{ downloaded: 5000, total: 4000 }, 100],
    [{ downloaded: 0, total: 4000 }, 0],
    [{ downloaded: 1536, total: null }, null],
    [{ downloaded: 10, total: 0 }, null],
  ])('of %o is %s', (progress, share) => {
    expect(downloadedShare(progress)).toBe(share);
  });
});

describe('the text beside "Check for updates"', () => {
  it.each([
    [false, 'idle', null, 'update.notConfigured'],
    [true, 'idle', 'upToDate', 'update.upToDate'],
    [true, 'idle', 'failed', 'update.checkFailed'],
    [true, 'idle', null, null],
    [true, 'available', null, 'update.available'],
    [true, 'checking', 'upToDate', null],
    [true, 'downloading', null, null],
    [true, 'error', null, null],
  ] as const)('configured %s, phase %s, last check %s: %s', (configured, phase, lastCheck, key) => {
    expect(updateStatusKey(configured, phase, lastCheck)).toBe(key);
  });
});
