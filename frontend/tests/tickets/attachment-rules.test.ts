import { describe, expect, it } from 'vitest';
import {
  attachmentAccept,
  attachmentFileName,
  attachmentRefusal,
  isInlineImage,
} from '../../src/tickets/attachment-rules';

const limit = 4 * 1024 * 1024;

describe('choosing an attachment', () => {
  it('offers the five extensions to the chooser', () => {
    expect(attachmentAccept).toBe('.jpg,.jpeg,.png,.webp,.pdf');
  });

  it.each([
    ['scan.PDF', 10, null],
    ['photo.JPEG', 10, null],
    ['screen.webp', limit, null],
    ['screen.png', limit + 1, 'tickets.attachTooLarge'],
    ['scan.pdf.exe', 10, 'tickets.attachWrongType'],
    ['archive', 10, 'tickets.attachWrongType'],
    // A name without a dot is its own extension.
    ['pdf', 10, null],
    ['picture.gif', 10, 'tickets.attachWrongType'],
    ['picture.svg', 10, 'tickets.attachWrongType'],
    ['notes.', 10, 'tickets.attachWrongType'],
    // The type is judged first: a large file of the wrong kind says so.
    ['movie.mp4', limit + 1, 'tickets.attachWrongType'],
  ])('%s of %i bytes: %s', (name, size, refusal) => {
    expect(attachmentRefusal({ name, size })).toBe(refusal);
  });
});

describe('showing an attachment', () => {
  it.each([
    ['image/png', true],
    ['image/jpeg', true],
    ['image/webp', true],
    ['image/gif', true],
    ['IMAGE/PNG; charset=binary', true],
    ['image/svg+xml', false],
    ['image/bmp', false],
    ['text/html', false],
    ['application/pdf', false],
    ['application/octet-stream', false],
    ['', false],
  ])('%s is drawn inline: %s', (contentType, inline) => {
    expect(isInlineImage(contentType)).toBe(inline);
  });

  it.each([
    ['https://s.example/api/v2/app/tickets/4/attachments/1/receipt.pdf', 'application/pdf', 'receipt.pdf'],
    ['https://s.example/api/v2/app/tickets/4/attachments/1/my%20scan.pdf?sig=1#x', 'application/pdf', 'my scan.pdf'],
    ['https://s.example/files/..%2F..%2Fboot.ini', 'text/plain', 'boot.ini'],
    ['https://s.example/files/a%3Ab%3Cc%3E.pdf', 'application/pdf', 'abc.pdf'],
    ['https://s.example/files/%E0%A4%A.pdf', 'application/pdf', '%E0%A4%A.pdf'],
    ['https://s.example/tickets/4/attachments/1', 'application/pdf', 'attachment.pdf'],
    ['https://s.example/tickets/4/attachments/1', 'image/jpeg; q=1', 'attachment.jpg'],
    ['https://s.example/tickets/4/attachments/', 'text/html', 'attachment'],
    ['https://s.example/tickets/4/attachments/...', 'application/pdf', 'attachment.pdf'],
  ])('%s (%s) is saved as %s', (address, contentType, name) => {
    expect(attachmentFileName(address, contentType)).toBe(name);
  });
});
