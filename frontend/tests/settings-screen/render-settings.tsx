import { render } from '@testing-library/react';
import { createQueryClient } from '../../src/api';
import { QueryClientProvider } from '@tanstack/react-query';
import { AuthProvider } from '../../src/auth';
import { SdkProvider } from '../../src/connection';
import { I18nProvider } from '../../src/i18n';
import { SettingsProvider } from '../../src/settings';
import type { Settings } from '../../src/settings';
import { UpdateProvider } from '../../src/update';
import { SettingsScreen } from '../../src/settings-screen';
import { setFakeHandler, setFakeFacilityHandler, type FakeHandler } from '../../src/shell/browser';
import { startFakeUpdater } from '../update/update-fixture';

export { deferred } from '../connection/harness';

// The settings screen inside the providers it reads, the account service's
// "/init" answer already cached and the back end scripted by the test.

export const sdkReady = {
  installed: true, version: '1.0.3', path: 'C:\\Program Files\\WireSock\\wgbooster.dll', error: '', outdated: false,
  mock: false, installerAvailable: true, arch: 'x64',
};

export interface SettingsOptions {
  settings?: Partial<Settings>;
  locale?: 'en' | 'fa';
  /** Command (or "facility|operation") answers; unscripted commands fail as unknown. */
  backEnd?: Record<string, FakeHandler>;
  /** What the updater's checks answer; nothing found unless given. */
  checkAnswer?: () => unknown;
}

export function renderSettings({ settings = {}, locale = 'en', backEnd = {}, checkAnswer }: SettingsOptions = {}) {
  localStorage.setItem('locale', locale);
  localStorage.setItem('settings', JSON.stringify(settings));
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const updater = startFakeUpdater();
  if (checkAnswer) updater.answer = checkAnswer;
  const answers: Record<string, FakeHandler> = { sdk_status: () => sdkReady, ...backEnd };
  for (const [name, answer] of Object.entries(answers)) {
    const recorded: FakeHandler = (args) => {
      calls.push({ name, args });
      return answer(args);
    };
    const [facility, operation] = name.split('|');
    if (operation === undefined) setFakeHandler(name, recorded);
    else setFakeFacilityHandler(facility, operation, recorded);
  }
  const client = createQueryClient();
  client.setQueryData(['init'], {});
  const view = render(
    <QueryClientProvider client={client}>
      <I18nProvider>
        <SettingsProvider>
          <AuthProvider>
            <SdkProvider>
              <UpdateProvider>
                <SettingsScreen />
              </UpdateProvider>
            </SdkProvider>
          </AuthProvider>
        </SettingsProvider>
      </I18nProvider>
    </QueryClientProvider>,
  );
  const callsOf = (name: string) => calls.filter((call) => call.name === name).map((call) => call.args);
  const stored = () => JSON.parse(localStorage.getItem('settings') ?? '{}') as Settings;
  return { ...view, callsOf, stored, updater };
}

