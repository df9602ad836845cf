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
    ['https://s.example/files/..%2F..%2Fboot.ini', 'text/plain', 'boot.txt'],
    ['https://s.example/files/a%3Ab%3Cc%3E.pdf', 'application/pdf', 'abc.pdf'],
    ['https://s.example/files/%E0%A4%A.pdf', 'application/pdf', '%E0%A4%A.pdf'],
    ['https://s.example/tickets/4/attachments/1', 'application/pdf', 'attachment.pdf'],
    ['https://s.example/tickets/4/attachments/1', 'image/jpeg; q=1', 'attachment.jpg'],
    ['https://s.example/tickets/4/attachments/', 'text/html', 'attachment'],
    ['https://s.example/tickets/4/attachments/...', 'application/pdf', 'attachment.pdf'],
  ])('%s (%s) is saved as %s', (address, contentType, name) => {
    expect(attachmentFileName(address, contentType)).toBe(name);
  });

  const long = 'a'.repeat(300);
  const persian = 'ف'.repeat(200); // two bytes each in UTF-8
  it.each([
    // A right-to-left override makes "invoice\u202efdp.exe" read as "invoice.exe.pdf".
    ['invoice%E2%80%AEfdp.exe', 'application/pdf', 'invoicefdp.pdf'],
    ['invoice\u202efdp.exe', 'application/pdf', 'invoicefdp.pdf'],
    ['%E2%81%A6scan%E2%81%A9%E2%80%8B.pdf', 'application/pdf', 'scan.pdf'],
    ['%EF%BB%BFreceipt.pdf', 'application/pdf', 'receipt.pdf'],
    // The extension is the content's.
    ['setup.exe', 'application/pdf', 'setup.pdf'],
    ['photo.JPEG', 'image/jpeg', 'photo.JPEG'],
    ['photo.jpg', 'image/png', 'photo.png'],
    ['page.html', 'application/octet-stream', 'page'],
    ['report.pdf.exe', 'application/pdf', 'report.pdf.pdf'],
    // Windows devices, whatever follows, and trailing dots and blanks.
    ['CON.pdf', 'application/pdf', '_CON.pdf'],
    ['nul.tar.pdf', 'application/pdf', '_nul.tar.pdf'],
    ['com1 .pdf', 'application/pdf', '_com1.pdf'],
    ['LPT%C2%B9.png', 'image/png', '_LPT¹.png'],
    ['console.pdf', 'application/pdf', 'console.pdf'],
    ['scan. . .pdf', 'application/pdf', 'scan.pdf'],
    ['scan.pdf. . ', 'application/pdf', 'scan.pdf'],
    // At most 255 bytes, the extension kept, no character cut in half.
    [`${long}.pdf`, 'application/pdf', `${'a'.repeat(251)}.pdf`],
    [`${persian}.pdf`, 'application/pdf', `${'ف'.repeat(125)}.pdf`],
  ])('the name %s (%s) is saved as %s', (name, contentType, saved) => {
    expect(attachmentFileName(`https://s.example/tickets/4/attachments/1/${name}`, contentType)).toBe(saved);
  });
});
