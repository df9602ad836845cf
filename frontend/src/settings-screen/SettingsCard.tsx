import type { ReactNode } from 'react';

export interface SettingsCardProps {
  title: string;
  description?: string;
  testId: string;
  children: ReactNode;
}

/** One card of the settings screen: a title, an optional description and its content. */
export function SettingsCard({ title, description, testId, children }: SettingsCardProps) {
  return (
    <section data-testid={testId} className="rounded-xl border bg-card p-5 text-card-foreground">
      <header className="mb-4 flex flex-col gap-1">
        <h2 className="text-base font-semibold">{title}</h2>
        {description && <p className="text-sm text-muted-foreground">{description}</p>}
      </header>
      <div className="flex flex-col gap-4">{children}</div>
    </section>
  );
}
