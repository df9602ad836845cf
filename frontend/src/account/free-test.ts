import type { MessageKey } from '../i18n';
import { testOptions, type TestConfig, type TestOption } from './records';

/** An option can be activated when it is enabled and has a test left (one when it does not say). */
export const optionAvailable = (option: TestOption): boolean =>
  option.enabled === true && (typeof option.remaining === 'number' ? option.remaining : 1) > 0;

/** Whether a free test can be had now: a configuration that is enabled and has an available option. */
export const freeTestAvailable = (config: TestConfig | null | undefined): boolean =>
  !!config && config.enabled !== false && testOptions(config).some(optionAvailable);

export type TestChoice = { kind: 'options'; options: TestOption[] } | { kind: 'none'; key: MessageKey };

/** What the free-test dialog lists: the enabled options while one is available, else why there is none. */
export function testChoice(config: TestConfig | null | undefined): TestChoice {
  const enabled = config?.enabled === false ? [] : testOptions(config).filter((option) => option.enabled === true);
  if (enabled.some(optionAvailable)) return { kind: 'options', options: enabled };
  return { kind: 'none', key: enabled.length > 0 ? 'test.noneLeft' : 'test.unavailable' };
}
