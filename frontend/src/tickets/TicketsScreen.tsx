import { useState } from 'react';
import { PageHeader } from '../components/ui';
import { useI18n } from '../i18n';
import { NewTicketDialog } from './NewTicketDialog';
import { TicketDetail } from './TicketDetail';
import { TicketList } from './TicketList';
import type { TicketId } from './ticket-records';

/** The view "tickets": the list of the user's tickets, or one of them. */
export function TicketsScreen() {
  const { t } = useI18n();
  const [ticketId, setTicketId] = useState<TicketId | null>(null);
  const [creating, setCreating] = useState(false);

  return (
    <div data-testid="tickets-screen" className="mx-auto flex w-full max-w-3xl flex-col gap-6 p-6">
      {ticketId === null ? (
        <TicketList onOpen={setTicketId} onNew={() => setCreating(true)} />
      ) : (
        <>
          <PageHeader className="mb-0" title={t('tickets.title')} />
          <TicketDetail id={ticketId} onBack={() => setTicketId(null)} />
        </>
      )}
      {/* Mounted on both faces: the draft it keeps outlives the dialog's closing. */}
      <NewTicketDialog open={creating} onOpenChange={setCreating} onCreated={(ticket) => setTicketId(ticket.id)} />
    </div>
  );
}
