import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { ProcessEntry } from '../../src/generated/commands';
import { deferred } from '../connection/harness';
import { renderSplit } from './render-split';

const icon = 'data:image/png;base64,iVBORw0KGgo=';
const processes: ProcessEntry[] = [
  { pid: 40, name: 'arena.exe', path: 'C:\\Games\\Arena\\arena.exe', icon },
  { pid: 41, name: 'chat.exe', path: 'C:\\Users\\me\\AppData\\Local\\Harbor\\chat.exe', icon: null },
  { pid: 4, name: 'System', path: null, icon: null },
];

const rows = () => screen.queryAllByTestId('running-app');
const search = (text: string) => fireEvent.change(screen.getByPlaceholderText('Search'), { target: { value: text } });

async function openRunning() {
  fireEvent.click(screen.getByTestId('split-add-running'));
  return screen.findByTestId('running-apps-dialog');
}

describe('the running apps dialog', () => {
  it('lists each process with its icon or the generic one, its name and path, left to right, with the search focused', async () => {
    renderSplit({ processes: () => processes });
    const dialog = await openRunning();
    await waitFor(() => expect(rows()).toHaveLength(3));
    expect(document.activeElement).toBe(screen.getByPlaceholderText('Search'));
    expect(within(dialog).getByText('Running apps')).toBeTruthy();
    expect(within(dialog).getByText('Pick a process to add its executable.')).toBeTruthy();
    expect(rows()[0].parentElement!.dir).toBe('ltr');
    expect(rows().map((row) => [row.querySelector('img')?.getAttribute('src') ?? 'generic', row.textContent])).toEqual([
      [icon, 'arena.exeC:\\Games\\Arena\\arena.exe'],
      ['generic', 'chat.exeC:\\Users\\me\\AppData\\Local\\Harbor\\chat.exe'],
      ['generic', 'System'],
    ]);
  });

  it.each([
    ['a path, by its path', 0, 'C:\\Games\\Arena\\arena.exe'],
    ['no path, by its name', 2, 'System'],
  ])('adds a process with %s and closes', async (_, index, entry) => {
    const view = renderSplit({ processes: () => processes });
    await openRunning();
    await waitFor(() => expect(rows()).toHaveLength(3));
    fireEvent.click(rows()[index]);
    await waitFor(() => expect(screen.queryByTestId('running-apps-dialog')).toBeNull());
    expect(view.stored().apps).toEqual([entry]);
  });

  it.each([
    ['a part of a name in other letters, padded', '  CHAT ', ['chat.exe']],
    ['a part of a path', 'games\\arena', ['arena.exe']],
    ['nothing that matches', 'kart', []],
  ])('searched for %s, keeps the matching processes', async (_, text, names) => {
    renderSplit({ processes: () => processes });
    await openRunning();
    await waitFor(() => expect(rows()).toHaveLength(3));
    search(text);
    expect(rows().map((row) => row.querySelector('.font-medium')!.textContent)).toEqual(names);
    expect(screen.queryByText('No processes found.') !== null).toBe(names.length === 0);
  });

  it('counts a failing list as empty, and lists again on refresh', async () => {
    const view = renderSplit({ processes: (call) => (call === 1 ? Promise.reject('could not snapshot the process list') : processes) });
    await openRunning();
    await screen.findByText('No processes found.');
    fireEvent.click(screen.getByTestId('running-apps-refresh'));
    await waitFor(() => expect(rows()).toHaveLength(3));
    expect(view.processCalls()).toBe(2);
  });

  it('shows a spinner only before the first answer, keeps the list while refreshing, and asks again at each opening', async () => {
    const answers = [deferred<ProcessEntry[]>(), deferred<ProcessEntry[]>(), deferred<ProcessEntry[]>()];
    const view = renderSplit({ processes: (call) => answers[call - 1].promise });
    const dialog = await openRunning();
    const refresh = screen.getByTestId('running-apps-refresh') as HTMLButtonElement;
    expect(within(dialog).getAllByRole('status', { name: 'Loading' })).toHaveLength(2);
    expect(refresh.disabled).toBe(true);
    await act(async () => answers[0].resolve(processes.slice(0, 1)));
    expect(rows()).toHaveLength(1);
    expect(refresh.disabled).toBe(false);

    fireEvent.click(refresh);
    expect(refresh.disabled).toBe(true);
    expect(within(refresh).getByRole('status')).toBeTruthy();
    expect(rows()).toHaveLength(1);
    await act(async () => answers[1].resolve(processes));
    expect(rows()).toHaveLength(3);

    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('running-apps-dialog')).toBeNull());
    await openRunning();
    expect(view.processCalls()).toBe(3);
    expect(rows()).toHaveLength(3);
  });

  it('keeps only the answer of the newest request', async () => {
    const answers = [deferred<ProcessEntry[]>(), deferred<ProcessEntry[]>()];
    renderSplit({ processes: (call) => answers[call - 1].promise });
    const dialog = await openRunning();
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('running-apps-dialog')).toBeNull());
    await openRunning();
    await act(async () => answers[1].resolve(processes));
    await act(async () => answers[0].resolve([]));
    expect(rows()).toHaveLength(3);
  });
});

const categories = [
  {
    id: 1,
    name: 'Games',
    apps: [
      { id: 11, name: 'Skyforge Arena', icon_url: 'https://cdn.example/skyforge.svg', popular: true, windows: { process_names: ['SkyforgeArena.exe', ' skyforge-launcher.exe '] } },
      { id: 12, name: 'Pixel Kart', icon_url: 'http://cdn.example/kart.svg', windows: { process_names: ['pixelkart.exe'] } },
      { id: 13, name: 'Nimbus Drive', popular: true, windows: { process_names: [] } },
    ],
  },
  { id: 2, name: 'Messaging', apps: [{ id: 21, name: 'Harbor Chat', popular: true, windows: { process_names: ['harborchat.exe'] } }] },
];

const appButton = (id: number) => document.querySelector(`[data-app="${id}"]`) as HTMLButtonElement;
const marks = (id: number) => [...appButton(id).querySelectorAll('[role=img]')].map((mark) => mark.getAttribute('aria-label'));

async function openCatalog() {
  fireEvent.click(screen.getByTestId('split-add-preset'));
  return screen.findByTestId('app-catalog-dialog');
}

describe('the catalog dialog', () => {
  it('shows each category with its apps: an https icon or the first letter, marks and tooltips', async () => {
    renderSplit({ split: { apps: ['harborchat.exe'] }, catalog: categories });
    const dialog = await openCatalog();
    expect(within(dialog).getByText('Popular apps and games')).toBeTruthy();
    expect(screen.getAllByTestId('catalog-category').map((section) => section.querySelector('h3')!.textContent)).toEqual(['Games', 'Messaging']);
    expect(appButton(11).querySelector('img')!.getAttribute('src')).toBe('https://cdn.example/skyforge.svg');
    expect(appButton(12).querySelector('img')).toBeNull();
    expect(appButton(12).querySelector('[data-letter-box]')!.textContent).toBe('P');

    expect([11, 12, 13, 21].map((id) => [appButton(id).disabled, appButton(id).title, marks(id)])).toEqual([
      [false, 'SkyforgeArena.exe, skyforge-launcher.exe', ['Popular']],
      [false, 'pixelkart.exe', []],
      [true, 'No executable names are listed for this app.', ['Popular']],
      [true, 'harborchat.exe', ['Added']],
    ]);
  });

  it('falls back to the letter when an icon fails to load', async () => {
    renderSplit({ catalog: categories });
    await openCatalog();
    fireEvent.error(appButton(11).querySelector('img')!);
    expect(appButton(11).querySelector('[data-letter-box]')!.textContent).toBe('S');
  });

  it('adds only the missing names of a partly listed app, stays open, and marks it added', async () => {
    const view = renderSplit({ split: { apps: ['skyforgearena.EXE'] }, catalog: categories });
    await openCatalog();
    expect([appButton(11).disabled, marks(11)]).toEqual([false, ['Popular']]);
    fireEvent.click(appButton(11));
    fireEvent.click(appButton(12));
    expect(view.stored().apps).toEqual(['skyforgearena.EXE', 'skyforge-launcher.exe', 'pixelkart.exe']);
    expect(screen.getByTestId('app-catalog-dialog')).toBeTruthy();
    expect([appButton(11).disabled, marks(11)]).toEqual([true, ['Added']]);
  });

  it.each([
    ['a part of a name in other letters', ' KART', ['12']],
    ['a name of the second category', 'harbor', ['21']],
    ['a process name, which names no app', 'pixelkart.exe', []],
  ])('searched for %s, keeps the matching apps and hides the empty categories', async (_, text, ids) => {
    renderSplit({ catalog: categories });
    const dialog = await openCatalog();
    expect(document.activeElement).toBe(within(dialog).getByPlaceholderText('Search'));
    search(text);
    expect(screen.queryAllByTestId('catalog-app').map((app) => app.dataset.app)).toEqual(ids);
    expect(screen.queryAllByTestId('catalog-category')).toHaveLength(ids.length);
    expect(screen.queryByText('No presets are available right now.') !== null).toBe(ids.length === 0);
  });

  it.each([
    ['loading', 'loading' as const, () => screen.findAllByRole('status', { name: 'Loading' })],
    // After the query's one retry.
    ['unreachable', 'unreachable' as const, () => screen.findByText('The app list could not be loaded.')],
    ['empty', [], () => screen.findByText('No presets are available right now.')],
  ])('says so while the catalog is %s, and the other ways of adding stay', async (_, catalog, shown) => {
    renderSplit({ catalog });
    await openCatalog();
    expect(await shown()).toBeTruthy();
    fireEvent.keyDown(screen.getByTestId('app-catalog-dialog'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('app-catalog-dialog')).toBeNull());
    expect((screen.getByTestId('split-add-running') as HTMLButtonElement).disabled).toBe(false);
  });
});
