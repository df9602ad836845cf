import { screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { SideNavigation } from '../../src/layout/SideNavigation';
import { NavigationProvider } from '../../src/navigation';
import { renderPage } from './render-page';

vi.mock('../../src/auth', () => ({ useAuth: () => ({ signOut: async () => {} }) }));
vi.mock('../../src/connection', () => ({ useConnection: () => ({ status: 'idle' }) }));
vi.mock('../../src/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../src/api')>()),
  useTicketSummaryQuery: () => ({ data: 3 }),
}));

describe('SideNavigation', () => {
  it.each([
    { locale: 'en' as const, labels: ['Connection', 'Servers', 'App & Game Management', 'Support', 'Settings', 'Account'] },
    { locale: 'fa' as const, labels: ['اتصال', 'سرورها', 'مدیریت برنامه‌ها و بازی‌ها', 'پشتیبانی', 'تنظیمات', 'حساب کاربری'] },
  ])('gives every view button its whole label as a tooltip ($locale)', ({ locale, labels }) => {
    renderPage(
      <NavigationProvider>
        <SideNavigation />
      </NavigationProvider>,
      { locale },
    );
    const items = screen.getAllByRole('button').filter((button) => button.querySelector('.truncate'));
    expect(items).toHaveLength(6);
    expect(items.map((item) => item.querySelector('.truncate')!.textContent)).toEqual(labels);
    // Only the label: the open-ticket count beside it is no part of the tooltip.
    expect(items.map((item) => item.getAttribute('title'))).toEqual(labels);
    expect(screen.getByTestId('open-tickets').textContent).not.toBe('');
  });
});
