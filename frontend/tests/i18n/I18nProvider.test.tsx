import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider, useFormatters, useI18n } from '../../src/i18n';
import { forgetDictionaries, loadDictionary, loadedDictionary } from '../../src/i18n/dictionaries';
import { supportedLocales } from '../../src/i18n/locales';

const wrapper = ({ children }: { children: ReactNode }) => <I18nProvider>{children}</I18nProvider>;

function Probe() {
  const { t, n, locale, direction } = useI18n();
  const { bytes } = useFormatters();
  return (
    <p data-testid="probe">
      {[locale, direction, t('home.disconnected'), t('home.daysLeft', { days: n(3) }), bytes(1536)].join(' | ')}
    </p>
  );
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('lang');
  document.documentElement.removeAttribute('dir');
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('I18nProvider', () => {
  it.each<[string, string | null, string]>([
    ['nothing stored', null, 'fa'],
    ['a stored language that is not offered', 'de', 'fa'],
    ['stored English', 'en', 'en'],
    ['stored Persian', 'fa', 'fa'],
  ])('starts in the right language with %s', (_, stored, expected) => {
    if (stored !== null) localStorage.setItem('locale', stored);
    const { result } = renderHook(() => useI18n(), { wrapper });
    expect(result.current.locale).toBe(expected);
  });

  it('starts in the default language when the storage cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    const { result } = renderHook(() => useI18n(), { wrapper });
    expect(result.current.locale).toBe('fa');
  });

  it('sets the document language and direction and switches every text at once', () => {
    render(<Probe />, { wrapper });
    expect(screen.getByTestId('probe').textContent).toBe('fa | rtl | قطع | ۳ روز باقی مانده | ۱٫۵ KB');
    expect(document.documentElement.lang).toBe('fa');
    expect(document.documentElement.dir).toBe('rtl');
  });

  it('switches the language, flips the direction and stores the choice', () => {
    const { result } = renderHook(() => useI18n(), { wrapper });
    act(() => result.current.setLocale('en'));
    expect(result.current.locale).toBe('en');
    expect(result.current.direction).toBe('ltr');
    expect(result.current.t('home.daysLeft', { days: 3 })).toBe('3 days left');
    expect(document.documentElement.lang).toBe('en');
    expect(document.documentElement.dir).toBe('ltr');
    expect(localStorage.getItem('locale')).toBe('en');
  });

  it('keeps the new language for the run when the choice cannot be stored', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const { result } = renderHook(() => useI18n(), { wrapper });
    act(() => result.current.setLocale('en'));
    expect(result.current.locale).toBe('en');
  });

  it('formats numbers and dates for the current language', () => {
    const { result } = renderHook(() => useI18n(), { wrapper });
    expect(result.current.n(1234)).toBe('۱٬۲۳۴');
    expect(result.current.n(0.5, { style: 'percent' })).toBe('۵۰٪');
    expect(result.current.d('garbage')).toBe('—');
    act(() => result.current.setLocale('en'));
    expect(result.current.n(1234.5, { maximumFractionDigits: 0 })).toBe('1,235');
    expect(result.current.d(Date.UTC(2024, 2, 20, 12))).toBe('Mar 20, 2024');
  });

  it('refuses to be used outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useI18n())).toThrow('useI18n must be used within I18nProvider');
  });
});

describe('the texts of a language the page did not start in', () => {
  beforeEach(async () => {
    // A page started in Persian: only its texts are here.
    forgetDictionaries();
    await loadDictionary('fa');
  });
  // Every other test may render in either language.
  afterEach(() => Promise.all(supportedLocales.map(loadDictionary)));

  it('are fetched when the language is chosen; the page stays in its language until they are here', async () => {
    const { result } = renderHook(() => useI18n(), { wrapper });
    expect(loadedDictionary('en')).toBeUndefined();

    act(() => result.current.setLocale('en'));
    expect([result.current.locale, localStorage.getItem('locale')]).toEqual(['fa', null]);
    await waitFor(() => expect(result.current.locale).toBe('en'));
    expect([result.current.t('titlebar.close'), localStorage.getItem('locale')]).toEqual(['Close', 'en']);
  });

  it('give way to a later choice made before they came', async () => {
    const { result } = renderHook(() => useI18n(), { wrapper });
    act(() => {
      result.current.setLocale('en');
      result.current.setLocale('fa');
    });
    await act(() => loadDictionary('en'));
    expect([result.current.locale, localStorage.getItem('locale')]).toEqual(['fa', 'fa']);
  });
});
