/** The account dialogs take their open state from whoever opens them. */
export interface DialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}
