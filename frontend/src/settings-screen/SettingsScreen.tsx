import { PageHeader } from '../components/ui';
import { useI18n } from '../i18n';
import { AboutCard } from './AboutCard';
import { AppearanceCard } from './AppearanceCard';
import { DiagnosticsCard } from './DiagnosticsCard';
import { SubscriptionCard } from './SubscriptionCard';
import { SystemCard } from './SystemCard';
import { TunnelCard } from './TunnelCard';

/** Every persisted choice of the user, the driver and core panels, the log and self-update; each choice is stored as made. */
export function SettingsScreen() {
  const { t } = useI18n();
  return (
    <div data-testid="settings-screen" className="flex flex-col gap-6">
      <PageHeader title={t('settings.title')} className="mb-0" />
      <AppearanceCard />
      <TunnelCard />
      <SubscriptionCard />
      <SystemCard />
      <DiagnosticsCard />
      <AboutCard />
    </div>
  );
}
