import type { ReactNode } from 'react';
import { cn } from './cn';

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  className?: string;
}

export function PageHeader({ title, subtitle, className }: PageHeaderProps) {
  return (
    <header className={cn('mb-6 flex flex-col gap-1', className)}>
      <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>
      {subtitle !== undefined && subtitle !== null && <p className="text-sm text-muted-foreground">{subtitle}</p>}
    </header>
  );
}
