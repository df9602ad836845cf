import { Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { priorities, priorityKeys, type Priority } from './ticket-labels';
import type { TicketCategory } from './ticket-records';

export function CategoryChoice({
  categories,
  loading,
  value,
  onChange,
}: {
  categories: TicketCategory[];
  loading: boolean;
  value: string;
  onChange(categoryId: string): void;
}) {
  const { t } = useI18n();
  return (
    <div className="flex min-w-0 flex-col gap-2">
      <Label htmlFor="ticket-category">
        {t('tickets.category')}
        {loading && <Spinner />}
      </Label>
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger id="ticket-category" data-testid="ticket-category">
          <SelectValue placeholder={t('tickets.categoryPick')} />
        </SelectTrigger>
        <SelectContent>
          {categories.map((category) => (
            <SelectItem key={category.id} value={String(category.id)}>
              {category.name}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

export function PriorityChoice({ value, onChange }: { value: Priority; onChange(priority: Priority): void }) {
  const { t } = useI18n();
  return (
    <div className="flex min-w-0 flex-col gap-2">
      <Label htmlFor="ticket-priority">{t('tickets.priorityLabel')}</Label>
      <Select value={value} onValueChange={(next) => onChange(next as Priority)}>
        <SelectTrigger id="ticket-priority" data-testid="ticket-priority">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {priorities.map((priority) => (
            <SelectItem key={priority} value={priority}>
              {t(priorityKeys[priority])}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}
