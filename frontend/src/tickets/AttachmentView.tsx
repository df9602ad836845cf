import { PaperclipIcon } from 'lucide-react';
import { Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { useAttachment } from './useAttachment';

/** A message's attachment: drawn when it is an image, else a link that saves it. */
export function AttachmentView({ address }: { address: string }) {
  const { t } = useI18n();
  const attachment = useAttachment(address);

  if (attachment.phase === 'loading') {
    return (
      <span data-testid="attachment-loading" className="block">
        <Spinner />
      </span>
    );
  }
  if (attachment.phase === 'failed') {
    return (
      <p data-testid="attachment-failed" className="text-xs italic">
        {t('tickets.attachmentFailed')}
      </p>
    );
  }
  if (attachment.inline) {
    return (
      <img
        data-testid="attachment-image"
        src={attachment.url}
        alt={t('tickets.attachment')}
        className="max-h-64 max-w-full self-start rounded-md object-contain"
      />
    );
  }
  return (
    // Saved through the download, never shown in the window: the bytes are
    // typed as plain data and the link asks for a download.
    <a
      data-testid="attachment-download"
      href={attachment.url}
      download={attachment.fileName}
      className="inline-flex items-center gap-1 text-sm font-medium underline underline-offset-4"
    >
      <PaperclipIcon aria-hidden="true" className="size-4" />
      {t('tickets.download')}
    </a>
  );
}
