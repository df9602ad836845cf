import { Badge, cn, OwnDirection } from '../components/ui';
import { CountryFlag } from '../components/CountryFlag';
import { useFormatters, useI18n } from '../i18n';
import type { Service } from '../routes';
import { ChoiceButton } from './ChoiceButton';
import { serviceCells, usageBar } from './service-cells';
import { LeftToRight } from './LeftToRight';

export interface ServiceCardProps {
  service: Service;
  selected: boolean;
  onChoose(service: Service): void;
}

/** One service in the service picker: where it is, its plan, days and traffic. */
export function ServiceCard({ service, selected, onChoose }: ServiceCardProps) {
  const i18n = useI18n();
  const format = useFormatters();
  const { t } = i18n;
  const location = service.location;
  const cells = serviceCells(service, i18n, format);
  const bar = usageBar(service);
  return (
    <ChoiceButton
      selected={selected}
      data-testid="service-choice"
      data-service={service.id}
      onClick={() => onChoose(service)}
      className="flex-col items-stretch gap-2 p-3"
    >
      <span className="flex items-center gap-2">
        <CountryFlag code={location?.country_code} className="h-5" />
        <span className="flex min-w-0 flex-1 flex-col">
          <span data-testid="service-place" className="truncate text-sm font-semibold">
            {location?.country_name || service.title}
          </span>
          {location?.name && <OwnDirection className="truncate text-xs text-muted-foreground" text={location.name} />}
        </span>
        {service.status !== 'active' && (
          <Badge variant="outline">{t(service.status === 'expired' ? 'home.expired' : 'home.pending')}</Badge>
        )}
      </span>
      <span className="grid grid-cols-3 gap-2">
        {cells.map((cell) => (
          <span key={cell.label} data-testid="service-cell" className="flex min-w-0 flex-col">
            <span className="text-[0.7rem] text-muted-foreground">{cell.label}</span>
            <span className="truncate text-sm font-medium">{cell.value}</span>
            {cell.hint && (
              <span className="truncate text-[0.7rem] text-muted-foreground">
                {cell.leftToRight ? <LeftToRight>{cell.hint}</LeftToRight> : cell.hint}
              </span>
            )}
          </span>
        ))}
      </span>
      {bar && (
        <span data-testid="usage-bar" className="h-1.5 w-full overflow-hidden rounded-full bg-muted">
          <span
            data-testid="usage-fill"
            className={cn('block h-full rounded-full', bar.critical ? 'bg-destructive' : 'bg-primary')}
            style={{ width: `${bar.width}%` }}
          />
        </span>
      )}
    </ChoiceButton>
  );
}
