import { useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { createTicket, useTicketCategoriesQuery } from '../api';
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Spinner,
} from '../components/ui';
import { useI18n } from '../i18n';
import { AttachmentPicker } from './AttachmentPicker';
import { ErrorText } from './ErrorText';
import { CategoryChoice, PriorityChoice } from './TicketChoices';
import { TextArea } from './TextArea';
import { keepTicket, markTicketsStale } from './ticket-cache';
import { canCreate, creationOf, emptyDraft, maxMessageLength, maxSubjectLength, type TicketDraft } from './ticket-draft';
import { readAll, readCategory, readTicket, type Ticket } from './ticket-records';
import { useSubmission } from './useSubmission';

export interface NewTicketDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onCreated(ticket: Ticket): void;
}

/**
 * The form of a new ticket. What was typed and chosen outlives a closing of
 * the dialog: only a ticket that was created empties it.
 */
export function NewTicketDialog({ open, onOpenChange, onCreated }: NewTicketDialogProps) {
  const { t } = useI18n();
  const client = useQueryClient();
  const categories = useTicketCategoriesQuery(open);
  const categoryList = readAll(categories.data, readCategory);
  const [draft, setDraft] = useState<TicketDraft>(emptyDraft);
  const { error, setError, sending, submit } = useSubmission();
  const update = (patch: Partial<TicketDraft>) => setDraft((current) => ({ ...current, ...patch }));

  const create = (event: FormEvent) => {
    event.preventDefault();
    if (!canCreate(draft, sending, categoryList)) return;
    void submit(async () => {
      const answer = await createTicket(creationOf(draft));
      const ticket = readTicket(answer);
      markTicketsStale(client);
      if (ticket) keepTicket(client, ticket.id, answer);
      setDraft(emptyDraft);
      onOpenChange(false);
      if (ticket) onCreated(ticket);
    });
  };

  const changeOpen = (next: boolean) => {
    if (!next) setError(null);
    onOpenChange(next);
  };

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent data-testid="new-ticket-dialog">
        <form onSubmit={create} className="flex min-w-0 flex-col gap-4">
          <DialogHeader>
            <DialogTitle>{t('tickets.newTitle')}</DialogTitle>
            <DialogDescription>{t('tickets.newSubtitle')}</DialogDescription>
          </DialogHeader>
          <div className="flex flex-col gap-2">
            <Label htmlFor="ticket-subject">{t('tickets.subject')}</Label>
            <Input
              id="ticket-subject"
              data-testid="ticket-subject"
              dir="auto"
              autoFocus
              maxLength={maxSubjectLength}
              value={draft.subject}
              onChange={(event) => update({ subject: event.target.value })}
            />
          </div>
          <div className="grid gap-4 sm:grid-cols-2">
            <CategoryChoice
              categories={categoryList}
              loading={categories.isPending && categories.fetchStatus === 'fetching'}
              value={draft.categoryId}
              onChange={(categoryId) => update({ categoryId })}
            />
            <PriorityChoice value={draft.priority} onChange={(priority) => update({ priority })} />
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor="ticket-message">{t('tickets.message')}</Label>
            <TextArea
              id="ticket-message"
              data-testid="ticket-message-text"
              rows={5}
              maxLength={maxMessageLength}
              value={draft.message}
              onChange={(event) => update({ message: event.target.value })}
            />
            <p className="text-xs text-muted-foreground">{t('tickets.messageHint')}</p>
          </div>
          <div className="flex flex-col gap-2">
            <AttachmentPicker
              file={draft.attachment}
              disabled={sending}
              onFile={(attachment) => update({ attachment })}
              onError={setError}
            />
            <p className="text-xs text-muted-foreground">{t('tickets.attachHint')}</p>
          </div>
          <ErrorText error={error} />
          <DialogFooter>
            <Button type="submit" data-testid="ticket-create" disabled={!canCreate(draft, sending, categoryList)}>
              {sending && <Spinner />}
              {t('tickets.create')}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
