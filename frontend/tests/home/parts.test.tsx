import { fireEvent, render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { CountryFlag } from '../../src/components/CountryFlag';
import { SplitSummaryCard } from '../../src/home';
import { useChart } from '../../src/home/stats/ChartContainer';
import { NavigationProvider } from '../../src/navigation';
import { SettingsProvider } from '../../src/settings';
import { renderPage } from '../layout/render-page';

describe('CountryFlag', () => {
  it.each([
    ['a lower-case sub-region', 'gb-sct', { image: 'GB-SCT' }],
    ['a country', 'IR', { image: 'IR' }],
    ['an unknown code', 'zz', { box: 'ZZ' }],
    ['no code', null, { box: '··' }],
    ['an empty code', '', { box: '··' }],
    ['a name of the object prototype', 'constructor', { box: 'CONSTRUCTOR' }],
  ])('shows %s', (_, code, expected) => {
    const { container } = render(<CountryFlag code={code} />);
    if ('image' in expected) {
      expect(container.querySelector('img')?.dataset.flag).toBe(expected.image);
    } else {
      expect(container.querySelector('img')).toBeNull();
      expect(container.textContent).toBe(expected.box);
    }
  });

  it('falls back to the box when the image fails to load', () => {
    const { container } = render(<CountryFlag code="de" />);
    fireEvent.error(container.querySelector('img')!);
    expect(container.querySelector('img')).toBeNull();
    expect(container.textContent).toBe('DE');
  });
});

describe('SplitSummaryCard', () => {
  const apps = Array.from({ length: 7 }, (_, i) => `C:\\Apps\\app${i}.exe`);
  const catalog = {
    disclaimer: null,
    categories: [{ id: 1, name: 'All', apps: [{ id: 1, name: 'First', icon_url: 'https://cdn.example/1.png', windows: { process_names: ['app0.exe'] } }] }],
  };

  function renderCard(split: object, locked = false) {
    localStorage.setItem('settings', JSON.stringify({ split }));
    const view = renderPage(
      <SettingsProvider>
        <NavigationProvider>
          <SplitSummaryCard locked={locked} />
        </NavigationProvider>
      </SettingsProvider>,
    );
    view.client.setQueryData(['splitTunnelCatalog'], catalog);
    return view;
  }

  it('shows five app icons and a count of the others', async () => {
    renderCard({ mode: 'allow', apps, excludedIps: [] });
    const icons = await screen.findByTestId('split-icons');
    expect(screen.getByText('Only these apps use the connection')).toBeTruthy();
    expect(icons.children).toHaveLength(6);
    expect(icons.lastElementChild!.textContent).toBe('+2');
    expect(icons.firstElementChild!.getAttribute('title')).toBe('First — C:\\Apps\\app0.exe');
    expect(icons.querySelector('img')?.getAttribute('src')).toBe('https://cdn.example/1.png');
  });

  it("shows the app's letter in place of an icon that fails to load, never a broken image", async () => {
    renderCard({ mode: 'allow', apps, excludedIps: [] });
    const icons = await screen.findByTestId('split-icons');
    fireEvent.error(icons.querySelector('img')!);
    expect(icons.querySelector('img')).toBeNull();
    expect(icons.firstElementChild!.querySelector('[data-letter-box]')?.textContent).toBe('F');
  });

  it.each([
    [{ mode: 'disallow', apps: [] }, 'No apps selected yet.'],
    [{ mode: 'all', apps }, 'All apps go through the tunnel'],
  ])('summarises %j without icons', (split, text) => {
    renderCard({ ...split, excludedIps: [] });
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByTestId('split-icons')).toBeNull();
  });

  it('is locked while connected', () => {
    renderCard({ mode: 'all', apps: [], excludedIps: [] }, true);
    const manage = screen.getByRole('button');
    expect(manage.textContent).toBe('Locked while connected');
    expect((manage as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('useChart', () => {
  it('fails outside its frame', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useChart())).toThrow('useChart must be used within a <ChartContainer />');
  });
});
