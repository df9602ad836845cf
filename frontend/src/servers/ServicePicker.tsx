import { Spinner } from '../components/ui';
import { useI18n } from '../i18n';
import { useRouteSelection, type Service } from '../routes';
import { PickerDialog } from './PickerDialog';
import { ServiceCard } from './ServiceCard';
import type { OpenState } from './open-state';

/** Chooses the service; its connection and tunnel are then chosen afresh. */
export function ServicePicker({ open, onOpenChange }: OpenState) {
  const { t } = useI18n();
  const { services, serviceList: list = [], serviceId, selectRoute } = useRouteSelection();
  const choose = (service: Service) => {
    selectRoute({ serviceId: service.id, connectionId: null, tunnelId: null });
    onOpenChange(false);
  };
  return (
    <PickerDialog open={open} onOpenChange={onOpenChange} title={t('home.servicePicker')} testId="service-picker">
      {services.isLoading ? (
        <Spinner className="mx-auto size-6" />
      ) : list.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t('home.noService')}</p>
      ) : (
        list.map((service) => (
          <ServiceCard key={service.id} service={service} selected={service.id === serviceId} onChoose={choose} />
        ))
      )}
    </PickerDialog>
  );
}
