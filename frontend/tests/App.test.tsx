import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { App } from '../src/App';
import { setFakeHandler } from '../src/shell/browser';

describe('App', () => {
  it('shows the name and the log file path', async () => {
    setFakeHandler('log_file_path', () => '/home/u/.local/share/halvicor/halvicor.log');
    render(<App />);
    expect(screen.getByTestId('app-name').textContent).toBe('Halvicor');
    expect((await screen.findByTestId('log-path')).textContent).toBe(
      '/home/u/.local/share/halvicor/halvicor.log',
    );
    expect(screen.queryByTestId('log-path-error')).toBeNull();
  });

  it.each([
    ['the back end refuses', () => { throw 'log not open'; }, 'Log file path unavailable: log not open'],
    ['no back end answers the command', undefined, 'Log file path unavailable: unknown command log_file_path'],
  ])('shows an error when %s', async (_, handler, text) => {
    if (handler) setFakeHandler('log_file_path', handler);
    render(<App />);
    expect((await screen.findByTestId('log-path-error')).textContent).toBe(text);
    expect(screen.queryByTestId('log-path')).toBeNull();
  });
});
