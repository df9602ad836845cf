import type { MessageKey } from '../i18n';

// What a message may carry, and how a received attachment is shown.

export const attachmentExtensions = ['jpg', 'jpeg', 'png', 'webp', 'pdf'] as const;
export const maxAttachmentBytes = 4 * 1024 * 1024;

/** The chooser's `accept`: each extension with its dot. */
export const attachmentAccept = attachmentExtensions.map((extension) => `.${extension}`).join(',');

/** The text after the last "." (the whole name without one), in lower case. */
export function extensionOf(name: string): string {
  return name.slice(name.lastIndexOf('.') + 1).toLowerCase();
}

/** Why a chosen file cannot be attached, or null when it can. */
export function attachmentRefusal(file: { name: string; size: number }): MessageKey | null {
  if (!(attachmentExtensions as readonly string[]).includes(extensionOf(file.name))) return 'tickets.attachWrongType';
  if (file.size > maxAttachmentBytes) return 'tickets.attachTooLarge';
  return null;
}

// Only these are drawn inside the window. Anything else the service sends,
// whatever it is labelled (a PDF, HTML, SVG with scripts), is handed out as a
// download and never rendered by the page.
const inlineImageTypes = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'];

/** The media type of a Content-Type value, without parameters, in lower case. */
export function mediaTypeOf(contentType: string): string {
  return contentType.split(';')[0].trim().toLowerCase();
}

export function isInlineImage(contentType: string): boolean {
  return inlineImageTypes.includes(mediaTypeOf(contentType));
}

const extensionByType: Readonly<Record<string, string>> = {
  'application/pdf': 'pdf',
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/webp': 'webp',
  'image/gif': 'gif',
};

// Characters no Windows file name may hold, and control characters.
const unsafeInName = /[<>:"/\\|?*\u0000-\u001f]/g;

function lastSegment(address: string): string {
  const path = address.split(/[?#]/)[0];
  const segment = path.slice(path.lastIndexOf('/') + 1);
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/**
 * The name a downloaded attachment is offered under: the last part of its
 * address when that has an extension, else "attachment" with the extension of
 * its content type.
 */
export function attachmentFileName(address: string, contentType: string): string {
  const named = lastSegment(address).replace(unsafeInName, '').replace(/^[\s.]+|[\s.]+$/g, '');
  if (named.includes('.')) return named;
  const extension = extensionByType[mediaTypeOf(contentType)];
  return extension ? `attachment.${extension}` : 'attachment';
}
