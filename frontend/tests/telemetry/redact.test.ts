import { describe, expect, it } from 'vitest';
import { redactText } from '../../src/telemetry/redact';

const run = (length: number) => 'aB3'.repeat(20).slice(0, length);

describe('redactText', () => {
  it.each<[string, string, string]>([
    ['a text without secrets', 'connect failed: timeout', 'connect failed: timeout'],
    ['a trailing authorization header', 'GET /me Authorization: Bearer abc.def-ghi', 'GET /me Authorization: Bearer <redacted>'],
    ['"bearer" in any case and blanks', 'x BEARER \t tok123 y', 'x Bearer <redacted> y'],
    ['every bearer token', 'Bearer a, bearer b', 'Bearer <redacted> bearer <redacted>'.replace('bearer', 'Bearer')],
    ['a run of 40 Base64 characters', `key=${run(40)}!`, 'key=<redacted>!'],
    ['a run of 39 Base64 characters', `key=${run(39)}!`, `key=${run(39)}!`],
    ['a run with "+", "/" and its padding', `k ${'ab+/'.repeat(10)}== end`, 'k <redacted> end'],
    ['at most two "=" of padding', `${run(40)}===`, '<redacted>='],
    ['"Bearer" without a token', 'Bearer', 'Bearer'],
  ])('scrubs %s', (_, text, expected) => {
    expect(redactText(text)).toBe(expected);
  });

  it('cuts a long text to 500 characters after scrubbing', () => {
    const text = `Bearer ${'x'.repeat(20)} ` + 'word '.repeat(120);
    const result = redactText(text);
    expect(result).toHaveLength(500);
    expect(result.startsWith('Bearer <redacted> word ')).toBe(true);
  });

  it('keeps a 600-character text of short words to its first 500 characters', () => {
    const text = 'abc '.repeat(150);
    expect(redactText(text)).toBe(text.slice(0, 500));
  });
});
