import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '../components/ui';
import { commandClient } from '../generated/commands';
import { useI18n } from '../i18n';

/** The question itself; opened by `ConfirmQuitDialog`, which listens for it. */
export function QuitQuestion({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useI18n();

  const quit = () => {
    // The program ends meanwhile; the answer may never come.
    commandClient.quitApp().catch(() => {});
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-sm">
        <DialogHeader>
          <DialogTitle>{t('quit.title')}</DialogTitle>
          <DialogDescription>{t('quit.body')}</DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            {t('common.cancel')}
          </Button>
          <Button variant="destructive" data-testid="quit-confirm" onClick={quit}>
            {t('quit.confirm')}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
