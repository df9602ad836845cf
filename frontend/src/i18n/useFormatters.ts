import { useMemo } from 'react';
import { createFormatters, type Formatters } from './formatters';
import { useI18n } from './I18nProvider';

/** Value formatters of the screens, in the current language. */
export function useFormatters(): Formatters {
  const { n } = useI18n();
  return useMemo(() => createFormatters(n), [n]);
}
