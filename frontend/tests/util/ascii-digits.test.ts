import { describe, expect, it } from 'vitest';
import { asciiDigits } from '../../src/util/ascii-digits';

describe('digits read as ASCII', () => {
  it.each([
    ['every Persian digit', '۰۱۲۳۴۵۶۷۸۹', '0123456789'],
    ['every Arabic-Indic digit', '٠١٢٣٤٥٦٧٨٩', '0123456789'],
    ['a mobile number typed on a Persian keyboard', '۰۹۱۲۱۱۱۱۱۱۱', '09121111111'],
    ['the two kinds and ASCII mixed', '۱٢3', '123'],
    ['an address around its digits', '۱۹۲.۱۶۸.۰.۰/۱۶', '192.168.0.0/16'],
    ['blanks, signs and letters as they are', ' -۵ a ب ', ' -5 a ب '],
    ['the Persian and Arabic letters beside the digit blocks', '\u06ef\u06fa\u065f\u066a', '\u06ef\u06fa\u065f\u066a'],
    ['nothing', '', ''],
  ])('%s', (_, typed, read) => {
    expect(asciiDigits(typed)).toBe(read);
  });
});
