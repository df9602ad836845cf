import { LeftToRight } from '../servers/LeftToRight';
import { RemoveButton } from './RemoveButton';

export interface EntryListProps {
  entries: readonly string[];
  disabled: boolean;
  onRemove(entry: string): void;
}

/** The listed applications, each written left to right on the line of the page's direction, cut, with its full text as tooltip. */
export function EntryList({ entries, disabled, onRemove }: EntryListProps) {
  return (
    <ul data-testid="split-apps-list" className="flex flex-col divide-y divide-border rounded-lg border border-border">
      {entries.map((entry, index) => (
        <li key={`${index}:${entry}`} data-testid="split-app" className="flex items-center gap-2 px-3 py-1.5">
          <span title={entry} className="min-w-0 flex-1 truncate text-start font-mono text-xs">
            <LeftToRight>{entry}</LeftToRight>
          </span>
          <RemoveButton disabled={disabled} onRemove={() => onRemove(entry)} />
        </li>
      ))}
    </ul>
  );
}
