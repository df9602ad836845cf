import { readStored, writeStored } from '../storage/local-storage';
import { loadSettings, type Settings } from './settings';

const settingsStorageKey = 'settings';

/** The settings kept from earlier runs, completed with defaults where they are missing or broken. */
export const storedSettings = (): Settings => loadSettings(readStored(settingsStorageKey));

export const storeSettings = (settings: Settings): void => writeStored(settingsStorageKey, JSON.stringify(settings));
