import { screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { StatusPill } from '../../src/layout/StatusPill';
import { renderPage } from './render-page';

const connection = vi.hoisted(() => ({ status: 'idle' as string }));
vi.mock('../../src/connection', () => ({ useConnection: () => connection }));

describe('StatusPill', () => {
  it.each([
    ['connected', 'Connected', false],
    ['connecting', 'Connecting…', true],
    ['disconnecting', 'Disconnecting…', true],
    ['idle', 'Not connected', false],
    ['anything else', 'Not connected', false],
  ])('%s', (status, text, pulsing) => {
    connection.status = status;
    renderPage(<StatusPill />);
    const pill = screen.getByTestId('status-pill');
    expect(pill.textContent).toBe(text);
    expect(pill.querySelector('span')!.classList.contains('animate-pulse')).toBe(pulsing);
  });
});
