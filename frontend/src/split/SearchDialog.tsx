import { useEffect, useRef, useState, type ReactNode } from 'react';
import { cn, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input } from '../components/ui';
import { useI18n } from '../i18n';

export interface SearchDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  testId: string;
  title: string;
  description: string;
  /** Beside the search field. */
  action?: ReactNode;
  className?: string;
  /** The list for the searched text. */
  children(search: string): ReactNode;
}

/** A dialog that picks from a list: the search field, focused on opening and emptied each time, and the list. */
export function SearchDialog({ open, onOpenChange, testId, title, description, action, className, children }: SearchDialogProps) {
  const { t } = useI18n();
  const field = useRef<HTMLInputElement>(null);
  const [search, setSearch] = useState('');
  useEffect(() => {
    if (open) setSearch('');
  }, [open]);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        data-testid={testId}
        className={cn('sm:max-w-lg', className)}
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          field.current?.focus();
        }}
      >
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <div className="flex items-center gap-2">
          <Input ref={field} type="search" value={search} placeholder={t('common.search')} onChange={(event) => setSearch(event.target.value)} />
          {action}
        </div>
        <div className="-mx-2 max-h-[55vh] overflow-y-auto px-2">{children(search)}</div>
      </DialogContent>
    </Dialog>
  );
}
