import { PaperclipIcon, XIcon } from 'lucide-react';
import { useRef, type ChangeEvent } from 'react';
import { Button } from '../components/ui';
import { useI18n, type MessageKey } from '../i18n';
import { attachmentAccept, attachmentRefusal } from './attachment-rules';

export interface AttachmentPickerProps {
  file: File | null;
  disabled: boolean;
  onFile(file: File | null): void;
  /** The picker's verdict for the form's error line: a refusal, or null to clear it. */
  onError(key: MessageKey | null): void;
}

/** One attachment for a new ticket or a reply: a button, a hidden chooser and the chosen file's chip. */
export function AttachmentPicker({ file, disabled, onFile, onError }: AttachmentPickerProps) {
  const { t } = useI18n();
  const chooser = useRef<HTMLInputElement>(null);

  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.target.files?.[0];
    // Emptied at once, so choosing the same file again is a change too.
    event.target.value = '';
    if (!chosen) return;
    const refusal = attachmentRefusal(chosen);
    onError(refusal);
    if (!refusal) onFile(chosen);
  };

  return (
    <div className="flex min-w-0 flex-wrap items-center gap-2">
      <input
        ref={chooser}
        data-testid="attachment-chooser"
        type="file"
        accept={attachmentAccept}
        className="hidden"
        tabIndex={-1}
        onChange={onChosen}
      />
      <Button
        type="button"
        variant="outline"
        size="sm"
        data-testid="attach"
        disabled={disabled}
        onClick={() => chooser.current?.click()}
      >
        <PaperclipIcon aria-hidden="true" />
        {t('tickets.attach')}
      </Button>
      {file && (
        <span
          data-testid="attachment-chip"
          className="flex min-w-0 max-w-full items-center gap-1 rounded-full bg-muted py-0.5 pe-1 ps-3 text-xs"
        >
          <span dir="ltr" title={file.name} className="min-w-0 truncate">
            {file.name}
          </span>
          <Button
            type="button"
            variant="ghost"
            size="icon-xs"
            aria-label={t('common.remove')}
            title={t('common.remove')}
            disabled={disabled}
            onClick={() => {
              onFile(null);
              onError(null);
            }}
          >
            <XIcon aria-hidden="true" />
          </Button>
        </span>
      )}
    </div>
  );
}
