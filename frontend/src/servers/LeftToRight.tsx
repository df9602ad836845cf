import type { ReactNode } from 'react';

/** Addresses and sizes keep their order inside right-to-left text, while the line keeps the text's alignment. */
export function LeftToRight({ children }: { children: ReactNode }) {
  return <bdi dir="ltr">{children}</bdi>;
}
