import { useState } from 'react';
import { FreeTestDialog } from './FreeTestDialog';
import { OffersDialog } from './OffersDialog';

/** The offers and free-test dialogs of a screen, with their open flags. */
export function useAccountDialogs() {
  const [shown, setShown] = useState<'offers' | 'freeTest' | null>(null);
  const closeWhen = (open: boolean) => {
    if (!open) setShown(null);
  };
  return {
    openOffers: () => setShown('offers'),
    openFreeTest: () => setShown('freeTest'),
    dialogs: (
      <>
        <OffersDialog open={shown === 'offers'} onOpenChange={closeWhen} />
        <FreeTestDialog open={shown === 'freeTest'} onOpenChange={closeWhen} />
      </>
    ),
  };
}
