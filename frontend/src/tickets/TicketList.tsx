import { ChevronRightIcon, MessageSquarePlusIcon, PaperclipIcon } from 'lucide-react';
import { useTicketsQuery } from '../api';
import { useAuth } from '../auth';
import { Button, OwnDirection, PageHeader, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { FactsLine } from './FactsLine';
import { FailureCard } from './FailureCard';
import { StatusBadge } from './StatusBadge';
import { priorityText, shortDateTime } from './ticket-labels';
import { readAll, readTicketSummary, type TicketId, type TicketSummary } from './ticket-records';

/** The list face: the user's tickets, newest first as the service orders them. */
export function TicketList({ onOpen, onNew }: { onOpen(id: TicketId): void; onNew(): void }) {
  const { t } = useI18n();
  const tickets = useTicketsQuery(useAuth().phase === 'signedIn');

  let content;
  if (tickets.isPending) content = <Spinner className="mx-auto size-8" />;
  else if (tickets.isError) content = <FailureCard error={tickets.error} onRetry={() => void tickets.refetch()} />;
  else {
    const list = readAll(tickets.data, readTicketSummary);
    content =
      list.length === 0 ? (
        <div data-testid="tickets-empty" className="rounded-xl border border-border bg-card p-6 text-center text-sm">
          {t('tickets.empty')}
        </div>
      ) : (
        <ul data-testid="ticket-list" className="divide-y divide-border overflow-hidden rounded-xl border border-border bg-card">
          {list.map((ticket) => (
            <li key={ticket.id}>
              <TicketRow ticket={ticket} onOpen={() => onOpen(ticket.id)} />
            </li>
          ))}
        </ul>
      );
  }

  return (
    <>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <PageHeader className="mb-0" title={t('tickets.title')} subtitle={t('tickets.subtitle')} />
        <Button data-testid="new-ticket" onClick={onNew}>
          <MessageSquarePlusIcon aria-hidden="true" />
          {t('tickets.new')}
        </Button>
      </div>
      {content}
    </>
  );
}

function TicketRow({ ticket, onOpen }: { ticket: TicketSummary; onOpen(): void }) {
  const { t, d } = useI18n();
  const facts = [
    ticket.categoryName && <OwnDirection text={ticket.categoryName} />,
    <OwnDirection text={priorityText(ticket, t)} />,
    ticket.updated_at && d(ticket.updated_at, shortDateTime),
  ].filter(Boolean);
  return (
    <button
      type="button"
      data-testid="ticket-row"
      onClick={onOpen}
      className="flex w-full items-center gap-3 px-4 py-3 text-start transition-colors hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
    >
      <span className="flex min-w-0 flex-1 flex-col gap-1">
        <span className="flex min-w-0 items-center gap-1.5">
          <span data-testid="ticket-title" dir="auto" className="truncate font-medium">
            {ticket.title}
          </span>
          {ticket.has_attachment && (
            <PaperclipIcon data-testid="ticket-has-attachment" aria-hidden="true" className="size-3.5 shrink-0 text-muted-foreground" />
          )}
        </span>
        <FactsLine facts={facts} className="truncate" />
      </span>
      <StatusBadge ticket={ticket} />
      {/* Towards the reading end: right in English, left in Persian. */}
      <ChevronRightIcon aria-hidden="true" className="size-4 shrink-0 text-muted-foreground rtl:rotate-180" />
    </button>
  );
}
