import { Badge } from '../components/ui';
import { useI18n } from '../i18n';
import { isClosed, statusText } from './ticket-labels';

/** A ticket's status: outlined once it is closed, filled otherwise. */
export function StatusBadge({ ticket }: { ticket: { status: string; status_label?: string } }) {
  const { t } = useI18n();
  return (
    <Badge data-testid="ticket-status" variant={isClosed(ticket) ? 'outline' : 'default'}>
      {statusText(ticket, t)}
    </Badge>
  );
}
