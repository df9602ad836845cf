import { lazy, Suspense, useEffect, useState } from 'react';
import { listenWhileMounted } from '../shell/listen-while-mounted';

// The question and the dialog kit are a chunk of their own, fetched when the
// question first comes: the first screen has no need of them.
const QuitQuestion = lazy(() => import('./QuitQuestion').then((module) => ({ default: module.QuitQuestion })));

/** Asks before quitting when the back end says a tunnel is up ("confirm-quit"). */
export function ConfirmQuitDialog() {
  const [open, setOpen] = useState(false);
  // Once asked, the question stays mounted, so that it closes as a dialog does.
  const [asked, setAsked] = useState(false);

  useEffect(
    () =>
      listenWhileMounted('confirm-quit', () => {
        setAsked(true);
        setOpen(true);
      }),
    [],
  );

  if (!asked) return null;
  return (
    <Suspense fallback={null}>
      <QuitQuestion open={open} onOpenChange={setOpen} />
    </Suspense>
  );
}
