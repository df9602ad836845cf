import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadAttachment, type AttachmentState, type DownloadFn } from '../../src/tickets/attachment-load';

// One download whose answer the test gives when it likes.
function pendingDownload() {
  let settle!: { resolve(value: { bytes: Uint8Array; contentType: string }): void; reject(reason: unknown): void };
  const signals: AbortSignal[] = [];
  const download: DownloadFn = (_, signal) => {
    signals.push(signal);
    return new Promise((resolve, reject) => (settle = { resolve, reject }));
  };
  return { download, settle: () => settle, signals };
}

const flush = () => new Promise((done) => setTimeout(done, 0));
const address = 'https://s.example/api/v2/app/tickets/4/attachments/1/receipt.pdf';
const made: Blob[] = [];

beforeEach(() => {
  let next = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    made.push(blob);
    return `blob:test/${++next}`;
  });
  URL.revokeObjectURL = vi.fn();
});

afterEach(() => {
  made.length = 0;
});

describe('an attachment arriving after its message has gone', () => {
  it.each([
    ['a file', () => ({ bytes: new Uint8Array([1]), contentType: 'image/png' })],
    ['a failure', () => Promise.reject(new Error('network'))],
  ])('is dropped: %s changes nothing and makes no local address', async (_, answer) => {
    const { download, settle, signals } = pendingDownload();
    const states: AttachmentState[] = [];
    const end = loadAttachment(address, download, (state) => states.push(state));
    end();
    expect(signals[0].aborted).toBe(true);
    const value = answer();
    if (value instanceof Promise) settle().reject(await value.catch((e: unknown) => e));
    else settle().resolve(value);
    await flush();
    expect(states).toEqual([{ phase: 'loading' }]);
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });

  it('releases the local address of an attachment that was shown', async () => {
    const { download, settle } = pendingDownload();
    const end = loadAttachment(address, download, () => {});
    settle().resolve({ bytes: new Uint8Array([1]), contentType: 'image/png' });
    await flush();
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    end();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:test/1');
  });
});

describe('a received attachment', () => {
  // The address names receipt.pdf; the saved name takes the extension of what was served.
  it.each([
    ['image/png', true, 'image/png', 'receipt.png'],
    ['image/jpeg; charset=binary', true, 'image/jpeg', 'receipt.jpg'],
    ['application/pdf', false, 'application/octet-stream', 'receipt.pdf'],
    ['text/html', false, 'application/octet-stream', 'receipt'],
    ['image/svg+xml', false, 'application/octet-stream', 'receipt'],
  ])('served as %s: inline %s, kept as %s, saved as %s', async (contentType, inline, kept, fileName) => {
    const { download, settle } = pendingDownload();
    const states: AttachmentState[] = [];
    loadAttachment(address, download, (state) => states.push(state));
    settle().resolve({ bytes: new Uint8Array([60, 104, 62]), contentType });
    await flush();
    expect(states.at(-1)).toEqual({ phase: 'ready', url: 'blob:test/1', inline, fileName });
    expect(made[0].type).toBe(kept);
    expect(made[0].size).toBe(3);
  });

  it('that fails to download says so', async () => {
    const { download, settle } = pendingDownload();
    const states: AttachmentState[] = [];
    loadAttachment(address, download, (state) => states.push(state));
    settle().reject(new Error('refused'));
    await flush();
    expect(states).toEqual([{ phase: 'loading' }, { phase: 'failed' }]);
  });
});
