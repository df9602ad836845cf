import { useQueryClient } from '@tanstack/react-query';
import { SendIcon } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { addTicketComment } from '../api';
import { Button, Label, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { AttachmentPicker } from './AttachmentPicker';
import { ErrorText } from './ErrorText';
import { TextArea } from './TextArea';
import { keepTicket, markTicketsStale } from './ticket-cache';
import { canReply, maxMessageLength } from './ticket-draft';
import type { TicketId } from './ticket-records';
import { useSubmission } from './useSubmission';

/** The answer box under an open ticket's conversation. */
export function ReplyCard({ ticketId }: { ticketId: TicketId }) {
  const { t } = useI18n();
  const client = useQueryClient();
  const [reply, setReply] = useState('');
  const [attachment, setAttachment] = useState<File | null>(null);
  const { error, setError, sending, submit } = useSubmission();

  const send = (event: FormEvent) => {
    event.preventDefault();
    if (!canReply(reply, sending)) return;
    void submit(async () => {
      const answer = await addTicketComment(ticketId, { comment: reply.trim(), image: attachment ?? undefined });
      keepTicket(client, ticketId, answer);
      // Marks the shown ticket stale as well, so it is fetched once more.
      markTicketsStale(client);
      setReply('');
      setAttachment(null);
    });
  };

  return (
    <form data-testid="reply-card" onSubmit={send} className="flex flex-col gap-3 rounded-xl border border-border bg-card p-4">
      <Label htmlFor="ticket-reply">{t('tickets.reply')}</Label>
      <TextArea
        id="ticket-reply"
        data-testid="reply-text"
        rows={3}
        maxLength={maxMessageLength}
        placeholder={t('tickets.replyPlaceholder')}
        value={reply}
        onChange={(event) => setReply(event.target.value)}
      />
      <div className="flex flex-wrap items-center justify-between gap-2">
        <AttachmentPicker file={attachment} disabled={sending} onFile={setAttachment} onError={setError} />
        <Button type="submit" data-testid="reply-send" disabled={!canReply(reply, sending)}>
          {sending ? <Spinner /> : <SendIcon aria-hidden="true" className="rtl:-scale-x-100" />}
          {t('tickets.send')}
        </Button>
      </div>
      <ErrorText error={error} />
    </form>
  );
}
