// Right-to-left scripts whose letters are strong right to left: Hebrew,
// Arabic (Persian included), Syriac, Thaana, N'Ko, Samaritan, Mandaic and the
// presentation forms, plus the historic right-to-left blocks of the higher
// planes. Arabic-Indic digits sit in the same blocks but are not letters, so
// they never decide a direction.
const rightToLeftLetter =
  /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF\u{10800}-\u{10FFF}\u{1E800}-\u{1EFFF}]/u;
const letter = /[\p{L}\p{Mc}]/u;

const LRM = '\u200E';
const RLM = '\u200F';
const ALM = '\u061C';
const LRI = '\u2066';
const RLI = '\u2067';
const FSI = '\u2068';
const PDI = '\u2069';

export type TextDirection = 'ltr' | 'rtl';

/**
 * The direction of a text as a reader takes it: that of its first strong
 * character (a letter, or a direction mark), skipping what stands inside
 * isolates, which never speak for the text around them. Null when nothing
 * in it is strong (digits, signs, an empty text): such a text follows the
 * direction of whatever holds it.
 */
export function firstStrongDirection(text: string): TextDirection | null {
  let depth = 0;
  for (const char of text) {
    if (char === LRI || char === RLI || char === FSI) depth += 1;
    else if (char === PDI) depth = Math.max(0, depth - 1);
    else if (depth > 0) continue;
    else if (char === RLM || char === ALM) return 'rtl';
    else if (char === LRM) return 'ltr';
    else if (letter.test(char)) return rightToLeftLetter.test(char) ? 'rtl' : 'ltr';
  }
  return null;
}

/**
 * A text that keeps its own order wherever it is put: in a tooltip, in a
 * sentence of the other direction, or between separators. Left to right for
 * ids, numbers and addresses; without a direction, the text's own first
 * strong character decides.
 */
export function isolateText(text: string, direction?: TextDirection): string {
  const opener = direction === 'ltr' ? LRI : direction === 'rtl' ? RLI : FSI;
  return `${opener}${text}${PDI}`;
}
