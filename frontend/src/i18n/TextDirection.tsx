import { DirectionProvider } from '@radix-ui/react-direction';
import type { ReactNode } from 'react';
import { useI18n } from './I18nProvider';

/** The headless components' text direction, taken from the language. */
export function TextDirection({ children }: { children: ReactNode }) {
  const { direction } = useI18n();
  return <DirectionProvider dir={direction}>{children}</DirectionProvider>;
}
