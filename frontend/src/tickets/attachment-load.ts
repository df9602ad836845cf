import { isInlineImage, mediaTypeOf, attachmentFileName } from './attachment-rules';

export type AttachmentState =
  | { phase: 'loading' }
  | { phase: 'failed' }
  /** `url` is a local object address; `inline` says it is an image to draw. */
  | { phase: 'ready'; url: string; inline: boolean; fileName: string };

export type DownloadFn = (
  address: string,
  signal: AbortSignal,
) => Promise<{ bytes: Uint8Array; contentType: string }>;

/**
 * Downloads one attachment and reports its state. The returned function ends
 * the load: a request still running is cancelled, an answer that arrives after
 * it is dropped, and the local address made for it is released.
 */
export function loadAttachment(
  address: string,
  download: DownloadFn,
  onState: (state: AttachmentState) => void,
): () => void {
  const controller = new AbortController();
  let live = true;
  let url: string | undefined;
  onState({ phase: 'loading' });
  download(address, controller.signal).then(
    ({ bytes, contentType }) => {
      if (!live) return;
      const inline = isInlineImage(contentType);
      // What is not drawn is handed out as plain bytes: given a type the web
      // view could render, a click would open it in the window instead.
      const type = inline ? mediaTypeOf(contentType) : 'application/octet-stream';
      url = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
      onState({ phase: 'ready', url, inline, fileName: attachmentFileName(address, contentType) });
    },
    () => {
      if (live) onState({ phase: 'failed' });
    },
  );
  return () => {
    live = false;
    controller.abort();
    if (url) URL.revokeObjectURL(url);
  };
}
