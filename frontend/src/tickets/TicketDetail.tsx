import { ArrowLeftIcon } from 'lucide-react';
import { useTicketQuery } from '../api';
import { Button, Identifier, OwnDirection, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { FactsLine } from './FactsLine';
import { FailureCard } from './FailureCard';
import { MessageBubble } from './MessageBubble';
import { ReplyCard } from './ReplyCard';
import { StatusBadge } from './StatusBadge';
import { isClosed, priorityText } from './ticket-labels';
import { readTicket, type Ticket, type TicketId } from './ticket-records';

/** One ticket: its heading, the conversation and the reply box, or the closed notice. */
export function TicketDetail({ id, onBack }: { id: TicketId; onBack(): void }) {
  const { t } = useI18n();
  const query = useTicketQuery(id);
  const ticket = query.data === undefined ? null : readTicket(query.data);

  let content;
  if (query.isPending) content = <Spinner className="mx-auto size-8" />;
  else if (query.isError || !ticket) content = <FailureCard error={query.error} onRetry={() => void query.refetch()} />;
  else content = <Conversation ticket={ticket} />;

  return (
    <div data-testid="ticket-detail" className="flex flex-col gap-4">
      <Button variant="ghost" size="sm" data-testid="tickets-back" className="self-start" onClick={onBack}>
        {/* Towards the reading start: left in English, right in Persian. */}
        <ArrowLeftIcon aria-hidden="true" className="rtl:rotate-180" />
        {t('tickets.back')}
      </Button>
      {content}
    </div>
  );
}

function Conversation({ ticket }: { ticket: Ticket }) {
  const { t } = useI18n();
  const facts = [
    ticket.categoryName && <OwnDirection text={ticket.categoryName} />,
    <OwnDirection text={priorityText(ticket, t)} />,
    <Identifier>#{ticket.id}</Identifier>,
  ].filter(Boolean);
  return (
    <>
      <div className="flex flex-col gap-4 rounded-xl border border-border bg-card p-4">
        <div className="flex items-start justify-between gap-3">
          <div className="flex min-w-0 flex-col gap-1">
            <h2 data-testid="ticket-title" dir="auto" className="break-words font-semibold">
              {ticket.title}
            </h2>
            <FactsLine facts={facts} />
          </div>
          <StatusBadge ticket={ticket} />
        </div>
        <ul data-testid="ticket-conversation" className="flex flex-col gap-3">
          {ticket.messages.map((message) => (
            <MessageBubble key={message.key} message={message} />
          ))}
        </ul>
      </div>
      {isClosed(ticket) ? (
        <p data-testid="ticket-closed" className="rounded-xl border border-border bg-muted p-4 text-center text-sm">
          {t('tickets.closedNotice')}
        </p>
      ) : (
        <ReplyCard key={ticket.id} ticketId={ticket.id} />
      )}
    </>
  );
}
