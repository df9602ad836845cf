import { expect } from 'vitest';

/** Same values and the same key order, as the back end and the core read the text. */
export function expectExactJson(actual: unknown, expected: unknown): void {
  expect(JSON.stringify(actual, null, 2)).toBe(JSON.stringify(expected, null, 2));
}
