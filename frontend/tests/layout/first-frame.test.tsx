import { render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../src/api';
import { App } from '../../src/App';
import { prepareFirstFrame } from '../../src/layout/first-frame-boot';
import { firstFrameMarkup } from '../../src/layout/first-frame-markup';
import { AppProviders } from '../../src/registry';

vi.mock('../../src/telemetry', () => ({ trackEvent: vi.fn(), reportAppError: vi.fn() }));

const root = document.documentElement;

function systemPrefersDark(dark: boolean) {
  vi.stubGlobal('matchMedia', vi.fn(() => ({ matches: dark, addEventListener() {}, removeEventListener() {} })));
}

beforeEach(() => {
  localStorage.clear();
  root.className = '';
  root.removeAttribute('style');
  root.lang = 'fa';
  root.dir = 'rtl';
  systemPrefersDark(false);
});

afterEach(() => vi.unstubAllGlobals());

describe('the frame written into the page document', () => {
  it('is exactly what the first render shows, so replacing it changes nothing on screen', () => {
    // Nothing stored: the brand's default language, as at build time.
    const { container } = render(
      <AppProviders queryClient={createQueryClient()}>
        <App />
      </AppProviders>,
    );
    const written = document.createElement('div');
    written.innerHTML = firstFrameMarkup();

    // Both read back through the same serializer.
    expect(written.childNodes).toHaveLength(1);
    expect(container.innerHTML).toBe(written.innerHTML);
    expect(container.querySelector('[data-testid=window-title]')?.textContent).toBe('Halvicor');
    expect(container.querySelector('[role=status]')).not.toBeNull();
  });
});

describe('the language and theme given to the document before the frame is painted', () => {
  const cases = [
    { name: 'nothing stored', locale: null, settings: null, systemDark: false, lang: 'fa', dir: 'rtl', dark: false },
    { name: 'English, dark', locale: 'en', settings: '{"theme":"dark"}', systemDark: false, lang: 'en', dir: 'ltr', dark: true },
    { name: 'light over a dark system', locale: 'fa', settings: '{"theme":"light"}', systemDark: true, lang: 'fa', dir: 'rtl', dark: false },
    { name: 'following a dark system', locale: 'en', settings: '{"theme":"system"}', systemDark: true, lang: 'en', dir: 'ltr', dark: true },
    { name: 'a language not offered, broken settings', locale: 'de', settings: '{"theme":', systemDark: false, lang: 'fa', dir: 'rtl', dark: false },
  ];

  for (const { name, locale, settings, systemDark, lang, dir, dark } of cases) {
    it(name, () => {
      if (locale !== null) localStorage.setItem('locale', locale);
      if (settings !== null) localStorage.setItem('settings', settings);
      systemPrefersDark(systemDark);
      prepareFirstFrame();
      expect({ lang: root.lang, dir: root.dir, dark: root.classList.contains('dark'), scheme: root.style.colorScheme }).toEqual({
        lang,
        dir,
        dark,
        scheme: dark ? 'dark' : 'light',
      });
    });
  }

});
