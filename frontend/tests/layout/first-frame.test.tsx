import { act, within } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { renderToString } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { signedIn } from '../api/fake-service';
import { startAuthService } from '../auth/auth-fixture';
import { supportedLocales } from '../../src/i18n/locales';
import { prepareFirstFrame } from '../../src/layout/first-frame-boot';
import { firstScreenTemplate, holdsFirstScreen, placeFirstScreen } from '../../src/layout/first-screen-place';
import {
  storedSessionSelector,
  unreadStoredSessionMeta,
  type StoredSessionMark,
} from '../../src/auth/stored-session-mark';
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

/** Gives the document the program's mark of what it found in the session store. */
function markStoredSession(mark: StoredSessionMark) {
  document.head.querySelector(storedSessionSelector)?.remove();
  const meta = document.createElement('meta');
  meta.setAttribute('name', unreadStoredSessionMeta.name);
  meta.setAttribute('content', mark);
  document.head.append(meta);
}

/**
 * The page document as the build writes it: the first screen in each language
 * and face as a template, then the empty root; served with `mark`.
 */
function writeDocument(mark: StoredSessionMark = 'unread'): HTMLElement {
  const faces = [
    { face: 'loading', as: 'unread' },
    { face: 'signedOut', as: 'absent' },
  ] as const;
  const templates = supportedLocales.flatMap((locale) =>
    faces.map(({ face, as }) => {
      localStorage.setItem('locale', locale);
      markStoredSession(as);
      return firstScreenTemplate(locale, face, renderToString(<PageRoot />));
    }),
  );
  localStorage.clear();
  markStoredSession(mark);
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
  document.head.querySelector(storedSessionSelector)?.remove();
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
  // `mark`: what the program found in the session store as it served the
  // document; `session`: what the store holds when the page reads it.
  const starts = [
    { stored: 'fa', mark: 'unread', lang: 'fa', close: 'بستن', session: false, first: 'status', then: 'heading' },
    { stored: 'en', mark: 'present', lang: 'en', close: 'Close', session: true, first: 'status', then: 'navigation' },
    // A language the brand does not offer falls back to its default, as the page does.
    { stored: 'de', mark: 'unknown', lang: 'fa', close: 'بستن', session: false, first: 'status', then: 'heading' },
    // No session stored: the sign-in form is the first screen.
    { stored: 'en', mark: 'absent', lang: 'en', close: 'Close', session: false, first: 'form', then: 'heading' },
    // A session stored after the program looked still signs in once read.
    { stored: 'fa', mark: 'absent', lang: 'fa', close: 'بستن', session: true, first: 'form', then: 'navigation' },
  ] as const;

  const showsFirst = (element: HTMLElement, first: 'status' | 'form') => {
    if (first === 'status') {
      expect(within(element).getByRole('status')).toBeDefined();
      expect(element.querySelector('form')).toBeNull();
    } else {
      expect(element.querySelector('form')).not.toBeNull();
      expect(document.activeElement).toBe(element.querySelector('input[type="tel"]'));
    }
  };

  for (const { stored, mark, lang, close, session, first, then } of starts) {
    it(`stored ${stored}, served ${mark}: the frame in ${lang} with the ${first}, taken over without a mismatch, then the ${then}`, async () => {
      startAuthService();
      if (session) await signedIn(1);
      const releaseReads = holdSessionReads();
      const element = writeDocument(mark);
      localStorage.setItem('locale', stored);

      placeFirstScreen(element);
      expect(document.querySelectorAll('template')).toHaveLength(0);
      expect(within(element).getByTestId('window-title').textContent).toBe('Halvicor');
      expect(within(element).getByRole('button', { name: close })).toBeDefined();
      showsFirst(element, first);

      expect(await takeOver(element)).toEqual([]);
      // Nothing moves on before the stored session has been read.
      showsFirst(element, first);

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

describe('the sign-in form as the first screen, before the page has taken it over', () => {
  /** Types `text` into `field` as a person does while no script of the page listens. */
  const typeInto = (field: HTMLInputElement, text: string) => {
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };

  it("keeps what was typed, in the page's state too: signing in sends it", async () => {
    const service = startAuthService();
    const element = writeDocument('absent');
    localStorage.setItem('locale', 'fa');
    placeFirstScreen(element);
    const mobile = element.querySelector<HTMLInputElement>('input[type="tel"]')!;
    typeInto(mobile, '۰۹۱۲۰۰۰۰۰۰۰');
    typeInto(element.querySelector<HTMLInputElement>('input[type="password"]')!, 'secret');

    expect(await takeOver(element)).toEqual([]);
    expect(mobile.value).toBe('09120000000');
    const submit = within(element).getByRole('button', { name: 'ورود' });
    expect(submit).toHaveProperty('disabled', false);
    await act(async () => submit.click());
    await within(element).findByRole('navigation');
    expect(service.to('/auth/login').map((request) => request.body)).toMatchObject([
      { mobile: '09120000000', password: 'secret' },
    ]);
  });

  it('holds the form back instead of sending it as a new document', () => {
    const element = writeDocument('absent');
    placeFirstScreen(element);
    const sent = new Event('submit', { bubbles: true, cancelable: true });
    element.querySelector('form')!.dispatchEvent(sent);
    expect(sent.defaultPrevented).toBe(true);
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

  describe('asks from the head for what the first screen shows', () => {
    const preloads = () =>
      [...document.head.querySelectorAll<HTMLLinkElement>('link[rel="preload"]')].map((link) => ({
        as: link.as,
        path: new URL(link.href).pathname,
        mode: link.crossOrigin,
      }));
    const logo = { as: 'image', path: '/brand-logo.png', mode: null };
    const font = (path: string) => ({ as: 'font', path, mode: 'anonymous' });

    beforeEach(() => document.head.querySelectorAll('link[rel="preload"]').forEach((link) => link.remove()));

    for (const { name, locale, wanted } of [
      {
        name: 'Persian, nothing stored: both of its fonts, the Latin letters too',
        locale: null,
        wanted: [font('/fonts/Vazirmatn-Variable.woff2'), font('/fonts/Vazirmatn-Variable-Latin.woff2'), logo],
      },
      { name: 'English: its font alone', locale: 'en', wanted: [font('/fonts/Roboto-Variable.woff2'), logo] },
    ]) {
      it(name, () => {
        if (locale !== null) localStorage.setItem('locale', locale);
        prepareFirstFrame();
        expect(preloads()).toEqual(wanted);
      });
    }
  });
});
