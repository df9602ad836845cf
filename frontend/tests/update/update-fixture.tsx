import type { ReactNode } from 'react';
import { I18nProvider } from '../../src/i18n';
import { emitFakeEvent, setFakeFacilityHandler } from '../../src/shell/browser';
import { UpdateProvider } from '../../src/update';
import { deferred } from '../connection/harness';

// The updater and the process restart of the browser adapter, scripted: the
// check answers what the test sets, and a download waits for the test.

export const offered = { rid: 4, version: '1.3.0', currentVersion: '1.2.6', body: 'Faster start', date: '2025-03-01' };

export interface FakeUpdater {
  checks: number;
  restarts: number;
  /** What the next check answers: a record, null, or a rejection. */
  answer: () => unknown;
  /** The running download: its channel, and the functions that end it. */
  download: { channel: string; finish(): void; fail(text: string): void } | null;
  emit(event: object): void;
}

export function startFakeUpdater(): FakeUpdater {
  const fake: FakeUpdater = {
    checks: 0,
    restarts: 0,
    answer: () => null,
    download: null,
    emit: (event) => emitFakeEvent(fake.download!.channel, event),
  };
  setFakeFacilityHandler('updater', 'check', () => (fake.checks++, fake.answer()));
  setFakeFacilityHandler('updater', 'download_and_install', (args) => {
    const running = deferred<null>();
    fake.download = {
      channel: String(args.channel),
      finish: () => running.resolve(null),
      fail: (text) => running.reject(text),
    };
    return running.promise;
  });
  setFakeFacilityHandler('process', 'restart', () => (fake.restarts++, null));
  return fake;
}

export function UpdateWrapper({ children }: { children: ReactNode }) {
  return (
    <I18nProvider>
      <UpdateProvider>{children}</UpdateProvider>
    </I18nProvider>
  );
}
