/** What the pickers and the transfer dialog take from whoever opens them. */
export interface OpenState {
  open: boolean;
  onOpenChange(open: boolean): void;
}
