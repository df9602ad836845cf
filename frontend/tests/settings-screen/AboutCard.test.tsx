import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { offered } from '../update/update-fixture';
import { renderSettings } from './render-settings';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

const checkButton = () => screen.getByTestId('update-check') as HTMLButtonElement;
const status = () => screen.queryByTestId('update-status')?.textContent ?? null;

describe('the update check of the About card', () => {
  it('is disabled with a spinner while a check runs, then says what it found', async () => {
    let answer!: (value: unknown) => void;
    const { updater } = renderSettings({ checkAnswer: () => new Promise((resolve) => (answer = resolve)) });
    await waitFor(() => expect(updater.checks).toBe(1));
    expect(checkButton().disabled).toBe(true);
    expect(within(checkButton()).getByRole('status', { name: 'Loading' })).toBeTruthy();
    expect(status()).toBeNull();

    await act(async () => answer(offered));
    expect(checkButton().disabled).toBe(false);
    expect(status()).toBe('Version \u20661.3.0\u2069 is ready to install');
  });

  it.each<[string, () => unknown, string | null]>([
    ['nothing', () => null, 'You are on the latest version'],
    ['a failure', () => Promise.reject('every manifest address failed'), 'Could not check for updates'],
  ])('after the user\'s check finds %s says so', async (_, answer, text) => {
    const { updater } = renderSettings();
    await waitFor(() => expect(status()).toBe('You are on the latest version'));
    updater.answer = answer;
    fireEvent.click(checkButton());
    await waitFor(() => expect(updater.checks).toBe(2));
    await waitFor(() => expect(status()).toBe(text));
  });
});
