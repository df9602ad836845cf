import { act, within } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { renderToString } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { signedIn } from '../api/fake-service';
import { startAuthService } from '../auth/auth-fixture';
import { supportedLocales } from '../../src/i18n/locales';
import { prepareFirstFrame } from '../../src/layout/first-frame-boot';
import { firstScreenTemplate, holdsFirstScreen, placeFirstScreen } from '../../src/layout/first-screen-place';
import { PageRoot } from '../../src/PageRoot';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { browserFacility } from '../../src/shell/browser-facilities';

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

/** The page document as the build writes it: the first screen in each language as a template, then the empty root. */
function writeDocument(): HTMLElement {
  const templates = supportedLocales.map((locale) => {
    localStorage.setItem('locale', locale);
    return firstScreenTemplate(locale, renderToString(<PageRoot />));
  });
  localStorage.clear();
  document.body.innerHTML = `${templates.join('')}<div id="root"></div>`;
  return document.getElementById('root')!;
}

/** Holds the reads of the stored session until the returned function lets them answer from the store. */
function holdSessionReads(): () => void {
  const store = browserFacility('store|get')!;
  const held: (() => void)[] = [];
  let released = false;
  setFakeFacilityHandler('store', 'get', (args) => {
    if (released || args.key !== 'session') return store(args);
    return new Promise((answer) => held.push(() => answer(store(args))));
  });
  return () => {
    released = true;
    held.splice(0).forEach((answer) => answer());
  };
}

const mounted: Root[] = [];
afterEach(() => {
  act(() => mounted.splice(0).forEach((page) => page.unmount()));
  document.body.innerHTML = '';
});

/** Hydrates what the document shows as the page's start does, gathering React's complaints about it. */
async function takeOver(element: HTMLElement) {
  const complaints: string[] = [];
  const error = console.error;
  vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => {
    const text = args.map(String).join(' ');
    if (/^Warning:|hydrat/i.test(text)) complaints.push(text);
    else error(...args);
  });
  expect(holdsFirstScreen(element)).toBe(true);
  await act(async () => {
    mounted.push(hydrateRoot(element, <PageRoot />, { onRecoverableError: (error) => complaints.push(String(error)) }));
  });
  return complaints;
}

describe('the first screen written into the page document', () => {
  const starts = [
    { stored: 'fa', lang: 'fa', close: 'بستن', session: false, then: 'heading' },
    { stored: 'en', lang: 'en', close: 'Close', session: true, then: 'navigation' },
    // A language the brand does not offer falls back to its default, as the page does.
    { stored: 'de', lang: 'fa', close: 'بستن', session: false, then: 'heading' },
  ] as const;

  for (const { stored, lang, close, session, then } of starts) {
    it(`stored ${stored}: the frame in ${lang}, taken over without a mismatch, loading until the session is read`, async () => {
      startAuthService();
      if (session) await signedIn(1);
      const releaseReads = holdSessionReads();
      const element = writeDocument();
      localStorage.setItem('locale', stored);

      placeFirstScreen(element);
      expect(document.querySelectorAll('template')).toHaveLength(0);
      expect(within(element).getByTestId('window-title').textContent).toBe('Halvicor');
      expect(within(element).getByRole('button', { name: close })).toBeDefined();
      expect(within(element).getByRole('status')).toBeDefined();

      expect(await takeOver(element)).toEqual([]);
      // Nothing moves on before the stored session has been read.
      expect(within(element).getByRole('status')).toBeDefined();
      expect(element.querySelector('form')).toBeNull();

      act(releaseReads);
      await within(element).findByRole(then);
    });
  }

  it('leaves a document without the written screen to a fresh render', () => {
    document.body.innerHTML = '<div id="root"></div>';
    const element = document.getElementById('root')!;
    placeFirstScreen(element);
    expect([element.childNodes.length, holdsFirstScreen(element)]).toEqual([0, false]);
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
