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
  'text/plain': 'txt',
};
// Other spellings of the same kind of file.
const sameExtension: Readonly<Record<string, string>> = { jpeg: 'jpg' };

// Characters no Windows file name may hold, and control characters.
const unsafeInName = /[<>:"/\\|?*\u0000-\u001f\u007f]/g;
// Format characters (bidirectional controls, zero-width marks): invisible, yet
// they change how a name reads — "invoice\u202efdp.exe" shows as "invoice.exe.pdf".
const formatCharacters = /\p{Cf}/gu;
// Names Windows takes for a device, whatever follows the first dot.
const deviceName = /^(con|prn|aux|nul|conin\$|conout\$|com[0-9¹²³]|lpt[0-9¹²³])$/i;
// What one file name may take up, in UTF-8 bytes.
const maxNameBytes = 255;

function lastSegment(address: string): string {
  const path = address.split(/[?#]/)[0];
  const segment = path.slice(path.lastIndexOf('/') + 1);
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

/** `stem` cut, by whole characters, so that `stem` and `suffix` fit in a name. */
function fitted(stem: string, suffix: string): string {
  const characters = Array.from(stem);
  while (characters.length > 0 && utf8Length(characters.join('') + suffix) > maxNameBytes) characters.pop();
  return characters.join('');
}

/**
 * The name a downloaded attachment is offered under: the last part of its
 * address, without format characters and what Windows refuses in a name, with
 * the extension of its content type (its own only when that is the same kind),
 * at most 255 bytes long. A name that would be a Windows device gets a "_"
 * in front; without a name of its own it is "attachment".
 */
export function attachmentFileName(address: string, contentType: string): string {
  const named = lastSegment(address)
    .replace(formatCharacters, '')
    .replace(unsafeInName, '')
    .replace(/^[\s.]+|[\s.]+$/g, '');
  const typeExtension = extensionByType[mediaTypeOf(contentType)];
  const dot = named.lastIndexOf('.');
  let stem = dot > 0 ? named.slice(0, dot).replace(/[\s.]+$/, '') : '';
  if (!stem) stem = 'attachment';
  const ownExtension = dot > 0 ? named.slice(dot + 1).toLowerCase() : '';
  const matches = typeExtension !== undefined && (sameExtension[ownExtension] ?? ownExtension) === typeExtension;
  const extension = matches ? named.slice(dot + 1) : typeExtension;
  const suffix = extension ? `.${extension}` : '';
  if (deviceName.test(stem.split('.')[0].trimEnd())) stem = `_${stem}`;
  return fitted(stem, suffix) + suffix;
}
