import { LogOutIcon } from 'lucide-react';
import { useTicketSummaryQuery } from '../api';
import { useAuth } from '../auth';
import { BrandConfig } from '../brand/brand';
import { Badge, BrandLogo, Button } from '../components/ui';
import { useI18n } from '../i18n';
import { navItems, useNavigation } from '../navigation';
import { StatusPill } from './StatusPill';

/** The side navigation on the starting side: brand, one button per view, status, sign-out. */
export function SideNavigation() {
  const { t, n } = useI18n();
  const { view, go } = useNavigation();
  const { signOut } = useAuth();
  const openTickets = useTicketSummaryQuery(true).data;

  return (
    <nav className="flex w-60 shrink-0 flex-col gap-1 border-e bg-sidebar p-3 text-sidebar-foreground">
      <div className="mb-4 flex items-center gap-2 px-2 pt-1">
        <BrandLogo className="size-8" />
        <span className="truncate font-semibold">{BrandConfig.productName}</span>
      </div>
      {navItems.map(({ id, labelKey, icon: Icon }) => {
        const current = id === view;
        const label = t(labelKey);
        return (
          // The label is cut short when it does not fit; the tooltip shows it whole.
          <Button
            key={id}
            variant={current ? 'secondary' : 'ghost'}
            aria-current={current ? 'page' : undefined}
            title={label}
            className="w-full justify-start"
            onClick={() => go(id)}
          >
            <Icon aria-hidden="true" />
            <span className="min-w-0 flex-1 truncate text-start">{label}</span>
            {id === 'tickets' && openTickets !== undefined && openTickets !== 0 && (
              <Badge data-testid="open-tickets" className="h-5 min-w-5 px-1.5">
                {n(openTickets)}
              </Badge>
            )}
          </Button>
        );
      })}
      <div className="mt-auto flex flex-col gap-2 pt-4">
        <StatusPill />
        <Button variant="ghost" className="w-full justify-start" onClick={() => void signOut()}>
          <LogOutIcon aria-hidden="true" />
          {t('nav.signOut')}
        </Button>
      </div>
    </nav>
  );
}
