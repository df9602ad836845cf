export { TicketsScreen } from './TicketsScreen';
export { NewTicketDialog, type NewTicketDialogProps } from './NewTicketDialog';
export { TicketDetail } from './TicketDetail';
