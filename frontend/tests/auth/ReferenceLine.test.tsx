import { render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { forgotPassword } from '../../src/api';
import { LoginScreen } from '../../src/auth';
import { failed } from '../api/fake-service';
import { authWrapper, demoMobile, startAuthService } from './auth-fixture';

vi.mock('../../src/telemetry', () => ({ reportAppError: () => {}, trackEvent: () => {} }));

beforeEach(() => localStorage.clear());

describe('the reference line of the sign-in screen', () => {
  it.each([
    { locale: 'en', label: 'Reference: ', direction: 'ltr' },
    { locale: 'fa', label: 'کد پیگیری: ', direction: 'rtl' },
  ])('keeps the $locale label in the page direction and the request line apart, left to right', async ({ locale, label, direction }) => {
    localStorage.setItem('locale', locale);
    startAuthService({ '/auth/password/forgot': () => failed(404, 'AUTH_ACCOUNT_NOT_FOUND', 'req-4') });
    await forgotPassword(demoMobile).catch(() => {});
    render(<LoginScreen />, { wrapper: authWrapper() });

    const line = await screen.findByTestId('login-diagnostic');
    expect(document.documentElement.dir).toBe(direction);
    // No direction of its own: the label reads the way the page does.
    expect(line.closest('[dir]')).toBe(document.documentElement);
    expect(line.firstChild?.textContent).toBe(label);
    const reference = line.querySelector('bdi');
    expect(reference?.getAttribute('dir')).toBe('ltr');
    expect(reference?.textContent).toBe('/auth/password/forgot \u2192 404 AUTH_ACCOUNT_NOT_FOUND \u00b7 req-4');
    expect(line.textContent).toBe(`${label}${reference?.textContent}`);
  });
});
