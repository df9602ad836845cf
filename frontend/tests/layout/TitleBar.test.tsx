import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { TitleBar } from '../../src/layout/TitleBar';
import { setFakeFacilityHandler } from '../../src/shell/browser';
import { renderPage } from './render-page';

let calls: string[];
let maximized: boolean;

beforeEach(() => {
  localStorage.clear();
  calls = [];
  maximized = false;
  for (const op of ['minimize', 'toggle_maximize', 'close', 'start_dragging']) {
    setFakeFacilityHandler('window', op, () => void calls.push(op));
  }
  setFakeFacilityHandler('window', 'is_maximized', () => {
    calls.push('is_maximized');
    return maximized;
  });
});

const moveArea = () => screen.getByTestId('titlebar-move-area');
const actions = () => calls.filter((op) => op !== 'is_maximized');
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

describe('TitleBar', () => {
  it('a double-click toggles maximize once and moves nothing', async () => {
    renderPage(<TitleBar />);
    const area = moveArea();
    for (const detail of [1, 2]) {
      fireEvent.mouseDown(area, { button: 0, buttons: 1, detail });
      fireEvent.mouseUp(area, { button: 0, detail });
      fireEvent.click(area, { detail });
    }
    fireEvent.doubleClick(area, { detail: 2 });
    await settle();
    expect(actions()).toEqual(['toggle_maximize']);
  });

  it('pressing and moving starts one window move; moving alone does not', async () => {
    renderPage(<TitleBar />);
    const area = moveArea();
    fireEvent.mouseMove(area, { buttons: 0 });
    fireEvent.mouseDown(area, { button: 2, buttons: 2, detail: 1 });
    fireEvent.mouseMove(area, { buttons: 2 });
    fireEvent.mouseDown(area, { button: 0, buttons: 1, detail: 1 });
    fireEvent.mouseMove(area, { buttons: 1 });
    fireEvent.mouseMove(area, { buttons: 1 });
    fireEvent.mouseUp(area, { button: 0 });
    fireEvent.mouseMove(area, { buttons: 1 });
    await settle();
    expect(actions()).toEqual(['start_dragging']);
  });

  it.each([
    ['Minimize', 'minimize'],
    ['Maximize', 'toggle_maximize'],
    ['Close', 'close'],
  ])('the %s button asks the window to %s', async (label, op) => {
    renderPage(<TitleBar />);
    fireEvent.click(screen.getByRole('button', { name: label }));
    await settle();
    expect(actions()).toEqual([op]);
  });

  it('reads the maximized state at first and after each resize, until it goes', async () => {
    maximized = true;
    const view = renderPage(<TitleBar />);
    expect(await screen.findByRole('button', { name: 'Restore' })).toBeTruthy();
    maximized = false;
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(await screen.findByRole('button', { name: 'Maximize' })).toBeTruthy();
    const reads = calls.length;
    view.unmount();
    window.dispatchEvent(new Event('resize'));
    await settle();
    expect(calls.length).toBe(reads);
  });

  it('stays left to right in Persian, with Persian labels', async () => {
    renderPage(<TitleBar />, { locale: 'fa' });
    await waitFor(() => expect(document.documentElement.dir).toBe('rtl'));
    expect(moveArea().parentElement!.getAttribute('dir')).toBe('ltr');
    expect(screen.getByTestId('window-title').textContent).toBe('Halvicor');
    expect(screen.queryByRole('button', { name: 'Minimize' })).toBeNull();
  });

  it('keeps working when the shell refuses the window calls', async () => {
    setFakeFacilityHandler('window', 'is_maximized', () => {
      throw 'refused';
    });
    setFakeFacilityHandler('window', 'minimize', () => {
      throw 'refused';
    });
    renderPage(<TitleBar />);
    fireEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    await settle();
    expect(screen.getByRole('button', { name: 'Maximize' })).toBeTruthy();
  });
});
