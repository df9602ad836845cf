import type { ReactNode } from 'react';
import { Dialog, DialogContent, DialogHeader, DialogTitle, Spinner } from '../components/ui';
import type { OpenState } from './open-state';

export interface PickerDialogProps extends OpenState {
  title: string;
  /** A spinner beside the title while measuring. */
  busy?: boolean;
  testId: string;
  children: ReactNode;
}

/** The frame the route pickers share: a title and a list that scrolls on its own. */
export function PickerDialog({ open, onOpenChange, title, busy = false, testId, children }: PickerDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-testid={testId} aria-describedby={undefined} className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            {title}
            {busy && <Spinner />}
          </DialogTitle>
        </DialogHeader>
        <div className="-mx-2 flex max-h-[60vh] flex-col gap-2 overflow-y-auto px-2 py-1">{children}</div>
      </DialogContent>
    </Dialog>
  );
}
