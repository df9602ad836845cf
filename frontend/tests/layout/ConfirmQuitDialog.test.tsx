import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmQuitDialog } from '../../src/layout/ConfirmQuitDialog';
import { browserShell, emitFakeEvent, setFakeHandler } from '../../src/shell/browser';
import { renderPage } from './render-page';

let quits: number;

// The question is a chunk of its own, loaded when first asked. Loaded once here,
// so that no test's time goes on the first load of the dialog kit.
beforeAll(() => import('../../src/layout/QuitQuestion'));

beforeEach(() => {
  localStorage.clear();
  quits = 0;
  setFakeHandler('quit_app', () => {
    quits++;
    return null;
  });
});

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));
const ask = async () => {
  await settle();
  act(() => emitFakeEvent('confirm-quit', null));
  return screen.findByRole('dialog');
};

describe('ConfirmQuitDialog', () => {
  it('opens on "confirm-quit" and quits on confirmation', async () => {
    renderPage(<ConfirmQuitDialog />);
    expect(screen.queryByRole('dialog')).toBeNull();
    const dialog = await ask();
    expect(dialog.textContent).toContain('Quit while connected?');
    fireEvent.click(screen.getByRole('button', { name: 'Disconnect and quit' }));
    await waitFor(() => expect(quits).toBe(1));
  });

  it.each([
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['its close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close' }))],
    ['Escape', () => fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' })],
  ])('%s only closes it, and the next event opens it again', async (_, close) => {
    renderPage(<ConfirmQuitDialog />);
    await ask();
    close();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await ask();
    expect(quits).toBe(0);
  });

  it('stops listening when it goes, also before listening had started', async () => {
    let started!: (unlisten: () => void) => void;
    const unlisten = vi.fn();
    const listen = vi
      .spyOn(browserShell, 'listen')
      .mockReturnValueOnce(new Promise((done) => (started = done)) as Promise<() => void>);
    try {
      const view = renderPage(<ConfirmQuitDialog />);
      view.unmount();
      expect(unlisten).not.toHaveBeenCalled();
      started(unlisten);
      await settle();
      expect(unlisten).toHaveBeenCalledOnce();
    } finally {
      listen.mockRestore();
    }

    const view = renderPage(<ConfirmQuitDialog />);
    await settle();
    view.unmount();
    act(() => emitFakeEvent('confirm-quit', null));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
