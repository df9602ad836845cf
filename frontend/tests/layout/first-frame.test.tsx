import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { hydrateRoot, type Root } from 'react-dom/client';
import { renderToString } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { signedIn } from '../api/fake-service';
import { startAuthService } from '../auth/auth-fixture';
import type { StartPhase } from '../../src/auth';
import type { LocaleCode } from '../../src/i18n';
import { prepareFirstFrame } from '../../src/layout/first-frame-boot';
import { firstScreenName, firstScreenTemplate, placeFirstScreen, startScreenOf } from '../../src/layout/first-screen-place';
import { PageRoot } from '../../src/PageRoot';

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

const starts: readonly { phase: StartPhase; locale: LocaleCode; shows: RegExp }[] = [
  { phase: 'signedOut', locale: 'fa', shows: /ورود/ },
  { phase: 'signedOut', locale: 'en', shows: /Sign in/ },
  { phase: 'loading', locale: 'fa', shows: /Halvicor/ },
  { phase: 'loading', locale: 'en', shows: /Halvicor/ },
];

/** The page document as the build writes it: every first screen as a template, then the empty root. */
function writeDocument(): HTMLElement {
  const templates = starts.map(({ phase, locale }) => {
    localStorage.setItem('locale', locale);
    return firstScreenTemplate(firstScreenName(phase, locale), renderToString(<PageRoot startPhase={phase} />));
  });
  localStorage.clear();
  document.body.innerHTML = `${templates.join('')}<div id="root"></div>`;
  return document.getElementById('root')!;
}

/** Stores what a user who last ended in `phase` with `locale` has stored. */
function storeChoices(phase: StartPhase, locale: LocaleCode) {
  localStorage.setItem('locale', locale);
  if (phase === 'loading') localStorage.setItem('signedIn', '1');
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
  const phase = startScreenOf(element);
  expect(phase).not.toBeNull();
  await act(async () => {
    mounted.push(
      hydrateRoot(element, <PageRoot startPhase={phase!} />, {
        onRecoverableError: (error) => complaints.push(String(error)),
      }),
    );
  });
  return complaints;
}

describe('the first screen written into the page document', () => {
  for (const { phase, locale, shows } of starts) {
    it(`${phase} in ${locale}: placed for the stored choices, then taken over without a mismatch`, async () => {
      startAuthService();
      if (phase === 'loading') await signedIn(1);
      const element = writeDocument();
      storeChoices(phase, locale);

      placeFirstScreen(element);
      expect(startScreenOf(element)).toBe(phase);
      expect(element.textContent).toMatch(shows);
      expect(document.querySelectorAll('template')).toHaveLength(0);
      const mobile = element.querySelector('input[type=tel]');
      expect(mobile !== null).toBe(phase === 'signedOut');
      if (mobile) expect(document.activeElement).toBe(mobile);

      const complaints = await takeOver(element);
      // The stored session moves a "loading" start on to the signed-in screens.
      if (phase === 'loading') await screen.findByRole('navigation');
      else await waitFor(() => expect(localStorage.getItem('signedIn')).toBe('0'));
      expect(complaints).toEqual([]);
    });
  }

  it('keeps what was typed, and where, before the page took over', async () => {
    startAuthService();
    const element = writeDocument();
    storeChoices('signedOut', 'en');
    placeFirstScreen(element);

    // Typed into the written form: the browser's own fields, no page script yet.
    const mobile = element.querySelector<HTMLInputElement>('input[type=tel]')!;
    const password = element.querySelector<HTMLInputElement>('input[type=password]')!;
    mobile.value = '0912';
    password.value = 'secret';
    password.focus();

    expect(await takeOver(element)).toEqual([]);
    const submit = screen.getByRole<HTMLButtonElement>('button', { name: 'Log in' });
    // The form's state holds the typed number: the button it enables is enabled.
    expect(submit.disabled).toBe(false);
    expect([mobile.value, password.value]).toEqual(['0912', 'secret']);
    expect(document.activeElement).toBe(password);

    // A render after taking over leaves the typed text as it is.
    fireEvent.change(mobile, { target: { value: '09123' } });
    expect([mobile.value, password.value]).toEqual(['09123', 'secret']);
  });

  it('shows the sign-in form at once for one signed out last time, and a session found after all still signs in', async () => {
    startAuthService();
    await signedIn(1);
    const element = writeDocument();
    storeChoices('signedOut', 'en');
    placeFirstScreen(element);
    expect(startScreenOf(element)).toBe('signedOut');
    await takeOver(element);
    await screen.findByRole('navigation');
    expect(localStorage.getItem('signedIn')).toBe('1');
  });

  it('leaves a document without the written screens to a fresh render', () => {
    document.body.innerHTML = '<div id="root"></div>';
    const element = document.getElementById('root')!;
    placeFirstScreen(element);
    expect([element.childNodes.length, startScreenOf(element)]).toEqual([0, null]);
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
