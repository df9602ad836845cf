import type { ComponentPropsWithoutRef, ElementType, ReactNode } from 'react';
import { firstStrongDirection } from '../../util/bidi';
import { cn } from './cn';

type OwnDirectionProps<Tag extends ElementType> = {
  as?: Tag;
  text: string;
} & Omit<ComponentPropsWithoutRef<Tag>, 'as' | 'children' | 'dir'>;

/**
 * A text that comes from the service (a notice, a name, a message, a
 * reason): written in its own direction, decided by its first strong
 * character rather than by the page's language, so an English sentence on a
 * Persian page keeps its full stop at its end. A text with nothing strong in
 * it follows the page. Isolated from what stands beside it.
 */
export function OwnDirection<Tag extends ElementType = 'span'>({
  as,
  text,
  className,
  ...props
}: OwnDirectionProps<Tag>) {
  const Element: ElementType = as ?? 'span';
  return (
    <Element dir={firstStrongDirection(text) ?? undefined} className={cn('[unicode-bidi:isolate]', className)} {...props}>
      {text}
    </Element>
  );
}

/**
 * An id, number, version or address inside a text of either direction: left
 * to right and on one line, so "#401" or a request id reads as written and
 * never breaks in the middle.
 */
export function Identifier({
  children,
  className,
  ...props
}: { children: ReactNode } & Omit<ComponentPropsWithoutRef<'bdi'>, 'dir' | 'children'>) {
  return (
    <bdi dir="ltr" className={cn('whitespace-nowrap', className)} {...props}>
      {children}
    </bdi>
  );
}
