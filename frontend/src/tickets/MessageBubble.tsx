import { cn } from '../components/ui';
import { useI18n } from '../i18n';
import { AttachmentView } from './AttachmentView';
import { shortDateTime } from './ticket-labels';
import type { TicketMessage } from './ticket-records';

/** One message of the conversation: support's at the start side, the user's at the end. */
export function MessageBubble({ message }: { message: TicketMessage }) {
  const { t, d } = useI18n();
  const { fromSupport } = message;
  return (
    <li
      data-testid="ticket-message"
      data-author={fromSupport ? 'support' : 'you'}
      className={cn('flex max-w-[85%] flex-col gap-1', fromSupport ? 'items-start self-start' : 'items-end self-end')}
    >
      <div
        className={cn(
          'flex max-w-full flex-col gap-1.5 rounded-2xl px-4 py-2.5 text-sm',
          fromSupport ? 'bg-muted text-foreground' : 'bg-primary text-primary-foreground',
        )}
      >
        <p className="text-xs font-semibold">{t(fromSupport ? 'tickets.support' : 'tickets.you')}</p>
        <p data-testid="message-text" dir="auto" className="whitespace-pre-wrap break-words">
          {message.text}
        </p>
        {message.attachment_url && <AttachmentView key={message.attachment_url} address={message.attachment_url} />}
      </div>
      {message.created_at && (
        <time dateTime={message.created_at} className="px-1 text-xs text-muted-foreground">
          {d(message.created_at, shortDateTime)}
        </time>
      )}
    </li>
  );
}
