import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { deferred, nodeRequest, wireGuardNode } from '../connection/harness';
import { renderSplit, type SplitWorld } from './render-split';

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const appsError = () => screen.getByTestId('split-apps-error').textContent;
const destinationsError = () => screen.getByTestId('split-destinations-error').textContent;
const listed = () => screen.queryAllByTestId('split-app').map((row) => row.textContent);

async function typeDestination(text: string) {
  const field = screen.getByTestId('split-destination-field');
  fireEvent.change(field, { target: { value: text } });
  fireEvent.submit(field.closest('form')!);
}

describe('the modes', () => {
  it('shows the three in order, the current one pressed with its hint, and stores a choice at once', () => {
    const view = renderSplit({ split: { mode: 'all' } });
    const modes = within(screen.getByTestId('split-mode')).getAllByRole('button');
    expect(modes.map((b) => [b.textContent, b.getAttribute('aria-pressed')])).toEqual([
      ['Everything', 'true'],
      ['Only these apps', 'false'],
      ['Everything except these apps', 'false'],
    ]);
    expect(screen.getByTestId('split-mode-hint').textContent).toBe('Every app routes through the tunnel.');

    fireEvent.click(modes[2]);
    expect(view.stored().mode).toBe('disallow');
    expect(modes[2].getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByTestId('split-mode-hint').textContent).toBe(
      'The apps you list stay on your normal connection; everything else is tunneled.',
    );
  });

  it('hides the app list in the mode "all" and shows it again as it was', () => {
    const view = renderSplit({ split: { mode: 'allow', apps: ['C:\\A\\a.exe', 'b.exe'] } });
    expect(listed()).toEqual(['C:\\A\\a.exe', 'b.exe']);
    fireEvent.click(button('Everything'));
    expect(screen.queryByTestId('split-apps')).toBeNull();
    expect(view.stored()).toMatchObject({ mode: 'all', apps: ['C:\\A\\a.exe', 'b.exe'] });
    fireEvent.click(button('Everything except these apps'));
    expect(listed()).toEqual(['C:\\A\\a.exe', 'b.exe']);
  });

  it('shows "No apps selected yet." and the folder note for an empty list', () => {
    renderSplit();
    const card = screen.getByTestId('split-apps');
    expect(card.textContent).toContain('No apps selected yet.');
    expect(card.textContent).toContain('A folder covers every executable inside it.');
  });
});

describe('while a connection is up', () => {
  const connectedAtStart: SplitWorld['engines'] = {
    connection_status: () => ({ connected: true, active: true, address: '10.8.0.2' }),
  };

  it.each([
    ['connected', true],
    ['connecting', false],
    ['idle', false],
  ] as const)('%s: the screen is read-only: %s', async (status, locked) => {
    const view = renderSplit({
      split: { apps: ['a.exe'], excludedIps: ['10.0.0.0/8'] },
      engines: status === 'connected' ? connectedAtStart : { connect: () => new Promise(() => {}) },
    });
    if (status === 'connecting') await act(async () => void view.connection().connect(nodeRequest(wireGuardNode)));
    await waitFor(() => expect(view.connection().status).toBe(status));

    expect(screen.queryByTestId('split-locked')?.textContent ?? null).toBe(
      locked ? 'Disconnect to change which apps use the connection.' : null,
    );
    const controls = [...screen.getByTestId('split-screen').querySelectorAll('button, input')] as HTMLButtonElement[];
    // Three modes, four ways to add, a removal, the field and its button, a removal.
    expect(controls).toHaveLength(11);
    expect(controls.filter((control) => control.disabled)).toHaveLength(locked ? 11 : 0);
  });

  it('adds nothing from a file dialog that answers after the connection came up', async () => {
    const answer = deferred<string | null>();
    const view = renderSplit({ dialog: () => answer.promise, engines: { connect: () => '10.8.0.2' } });
    fireEvent.click(screen.getByTestId('split-add-executable'));
    await act(async () => void view.connection().connect(nodeRequest(wireGuardNode)));
    await waitFor(() => expect(view.connection().status).toBe('connected'));
    await act(async () => answer.resolve('C:\\late.exe'));
    expect(view.stored().apps).toEqual([]);
  });
});

describe('the executable and folder pickers', () => {
  it.each([
    ['split-add-executable', { directory: false, multiple: false, filters: [{ name: 'Executable', extensions: ['exe'] }] }, 'C:\\Games\\arena.exe'],
    ['split-add-folder', { directory: true, multiple: false }, 'D:\\Portable Apps'],
  ])('%s asks the file dialog and adds the chosen path', async (testId, asked, path) => {
    const view = renderSplit({ split: { apps: ['b.exe'] }, dialog: () => path });
    fireEvent.click(screen.getByTestId(testId));
    await waitFor(() => expect(view.stored().apps).toEqual(['b.exe', path]));
    expect(view.dialogCalls).toEqual([asked]);
    expect(listed()).toEqual(['b.exe', path]);
  });

  it.each([
    ['a cancelled dialog', () => null],
    ['a dialog that could not open', () => Promise.reject('no window')],
  ])('%s changes nothing', async (_, dialog) => {
    const view = renderSplit({ split: { apps: ['b.exe'] }, dialog });
    fireEvent.click(screen.getByTestId('split-add-folder'));
    await waitFor(() => expect(view.dialogCalls).toHaveLength(1));
    await act(async () => {});
    expect(view.stored().apps).toEqual(['b.exe']);
    expect(appsError()).toBe('');
  });

  it('refuses a repeat in other letters and a path with a comma, each with its message, until a path is added', async () => {
    const answers = ['c:\\GAMES\\ARENA.EXE', 'C:\\Games\\Arena, Deluxe\\arena.exe', 'C:\\Games\\kart.exe'];
    const view = renderSplit({ split: { apps: ['C:\\Games\\arena.exe'] }, dialog: () => answers.shift() });
    const pick = async (message: string) => {
      fireEvent.click(screen.getByTestId('split-add-executable'));
      await waitFor(() => expect(appsError()).toBe(message));
    };
    await pick('That entry is already in the list.');
    await pick('Names and paths with a comma cannot be listed. Rename the file or folder, or pick another.');
    expect(view.stored().apps).toEqual(['C:\\Games\\arena.exe']);
    await pick('');
    expect(view.stored().apps).toEqual(['C:\\Games\\arena.exe', 'C:\\Games\\kart.exe']);
  });

  it('removes every entry equal to the one removed', () => {
    const view = renderSplit({ split: { apps: ['a.exe', 'A.exe', 'a.exe'] } });
    fireEvent.click(within(screen.getAllByTestId('split-app')[0]).getByRole('button', { name: 'Remove' }));
    expect(view.stored().apps).toEqual(['A.exe']);
  });
});

describe('the excluded destinations', () => {
  it('adds a valid text trimmed and empties the field; refuses invalid and repeated ones and keeps the text', async () => {
    const view = renderSplit({ split: { excludedIps: ['10.0.0.0/8'] } });
    const field = screen.getByTestId('split-destination-field') as HTMLInputElement;
    expect([field.placeholder, field.dir]).toEqual(['10.0.0.0/8', 'ltr']);

    await typeDestination(' fd00::/8 ');
    expect(view.stored().excludedIps).toEqual(['10.0.0.0/8', 'fd00::/8']);
    expect(field.value).toBe('');

    for (const [text, message] of [
      [':::', 'Enter a valid IP or CIDR subnet.'],
      ['10.0.0.0/8', 'That entry is already in the list.'],
    ]) {
      await typeDestination(text);
      expect(destinationsError()).toBe(message);
      expect(field.value).toBe(text);
    }
    expect(view.stored().excludedIps).toEqual(['10.0.0.0/8', 'fd00::/8']);
    expect(screen.getAllByTestId('split-destination').map((chip) => chip.textContent)).toEqual(['10.0.0.0/8', 'fd00::/8']);
  });

  it('keeps its error line apart from the apps', async () => {
    const view = renderSplit({ split: { apps: ['a.exe'] }, dialog: () => 'A.EXE' });
    await typeDestination('example.com');
    fireEvent.click(screen.getByTestId('split-add-executable'));
    await waitFor(() => expect(appsError()).toBe('That entry is already in the list.'));
    await typeDestination('192.168.1.0/24');
    expect([appsError(), destinationsError()]).toEqual(['That entry is already in the list.', '']);
    expect(view.stored().excludedIps).toEqual(['192.168.1.0/24']);
  });

  it('removes every equal chip', () => {
    const view = renderSplit({ split: { excludedIps: ['10.1.2.3', '10.0.0.0/8', '10.1.2.3'] } });
    fireEvent.click(within(screen.getAllByTestId('split-destination')[2]).getByRole('button', { name: 'Remove' }));
    expect(view.stored().excludedIps).toEqual(['10.0.0.0/8']);
  });
});
