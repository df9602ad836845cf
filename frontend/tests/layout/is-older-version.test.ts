import { describe, expect, it } from 'vitest';
import { isOlderVersion } from '../../src/layout/is-older-version';

describe('isOlderVersion', () => {
  it.each([
    ['1.2.6', '1.2.7', true],
    ['1.2.6', '1.2.6', false],
    ['1.2.6', '1.2', false],
    ['1.2.6', '1.10', true],
    ['1.2.6', '1.3.0', true],
    ['1.2.6', '2', true],
    ['1.2.6', '0.9.9', false],
    ['1.2', '1.2.0', false],
    ['1.2', '1.2.0.1', true],
    ['1.2.6-beta', '1.2.6', false],
    ['1.2.6', '1.2.6-beta', false],
    ['1.2.6', '1.2.7rc', true],
    ['1.2.6', 'x.5', false],
    ['1.2.6', '', false],
    ['1.2.6', '01.02.07', true],
  ])('%s older than %s: %s', (version, than, older) => {
    expect(isOlderVersion(version, than)).toBe(older);
  });
});
