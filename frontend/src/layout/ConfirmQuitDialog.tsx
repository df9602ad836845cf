import { useEffect, useState } from 'react';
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
import { listenWhileMounted } from '../shell/listen-while-mounted';

/** Asks before quitting when the back end says a tunnel is up ("confirm-quit"). */
export function ConfirmQuitDialog() {
  const { t } = useI18n();
  const [open, setOpen] = useState(false);

  useEffect(() => listenWhileMounted('confirm-quit', () => setOpen(true)), []);

  const quit = () => {
    // The program ends meanwhile; the answer may never come.
    commandClient.quitApp().catch(() => {});
  };

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent className="sm:max-w-sm">
        <DialogHeader>
          <DialogTitle>{t('quit.title')}</DialogTitle>
          <DialogDescription>{t('quit.body')}</DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="ghost" onClick={() => setOpen(false)}>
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
