import type { SdkStatus } from '../generated/commands';
import type { MessageKey } from '../i18n';

export type DriverState = 'ready' | 'outdated' | 'missing';

export function driverState(status: Pick<SdkStatus, 'installed' | 'outdated'>): DriverState {
  if (!status.installed) return 'missing';
  return status.outdated ? 'outdated' : 'ready';
}

export const driverLabel: Readonly<Record<DriverState, MessageKey>> = {
  ready: 'settings.driverReady',
  outdated: 'settings.driverOutdated',
  missing: 'settings.driverMissing',
};

/** The install button's text: while it runs, for an installed driver, or for none. */
export function installLabel(installing: boolean, installed: boolean): MessageKey {
  if (installing) return 'settings.driverInstalling';
  return installed ? 'settings.driverUpdate' : 'settings.driverInstall';
}
