import { describe, expect, it } from 'vitest';
import { commandClient } from '../src/generated/commands';
import { setFakeHandler } from '../src/shell/browser';

// The generated client against the repository's command list: each wrapper
// must reach the back-end command of the same name with its arguments.
describe('commandClient', () => {
  it.each([
    ['connect', () => commandClient.connect({ configText: 'c', killSwitch: true }), { configText: 'c', killSwitch: true }],
    ['log_file_path', () => commandClient.logFilePath(), {}],
    ['set_minimize_to_tray', () => commandClient.setMinimizeToTray({ enabled: false }), { enabled: false }],
    ['probe_routes', () => commandClient.probeRoutes({ targets: [{ key: 'k', configText: 'c' }], scanId: 's' }),
      { targets: [{ key: 'k', configText: 'c' }], scanId: 's' }],
  ])('sends %s with its arguments', async (command, call, args) => {
    let received: unknown;
    setFakeHandler(command, (a) => {
      received = a;
      return 'answer';
    });
    await expect(call()).resolves.toBe('answer');
    expect(received).toEqual(args);
  });
});
