import type { QueryClient } from '@tanstack/react-query';
import { accountQueries } from '../api';
import type { TicketId } from './ticket-records';

/**
 * After a ticket was created or answered: the list and the open count are
 * stale. A detail's key begins with the list's, so the cached details are
 * marked too; one put in the cache after this call stays fresh.
 */
export function markTicketsStale(client: QueryClient): void {
  void client.invalidateQueries({ queryKey: accountQueries.tickets(true).queryKey });
  void client.invalidateQueries({ queryKey: accountQueries.ticketSummary(true).queryKey });
}

/** The service's answer with the whole ticket, kept as that ticket's detail. */
export function keepTicket(client: QueryClient, id: TicketId, answer: unknown): void {
  client.setQueryData(accountQueries.ticket(id).queryKey, answer);
}
