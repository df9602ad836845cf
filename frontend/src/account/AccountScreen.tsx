import { useAuth } from '../auth';
import { PageHeader } from '../components/ui';
import { useI18n } from '../i18n';
import { ProfileCard } from './ProfileCard';
import { ServicesCard } from './ServicesCard';
import { useAccountDialogs } from './useAccountDialogs';

/** The view "account": who is signed in, every service on the account, offers and a free test. */
export function AccountScreen() {
  const { t } = useI18n();
  const signedIn = useAuth().phase === 'signedIn';
  const { openOffers, openFreeTest, dialogs } = useAccountDialogs();
  return (
    <div data-testid="account-screen" className="mx-auto flex w-full max-w-3xl flex-col gap-4 p-6">
      <PageHeader className="mb-0" title={t('account.title')} />
      <ProfileCard enabled={signedIn} />
      <ServicesCard enabled={signedIn} onOffers={openOffers} onFreeTest={openFreeTest} />
      {dialogs}
    </div>
  );
}
