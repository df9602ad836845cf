// A Persian keyboard types the Persian digits, and some keyboards and pasted
// texts bring the Arabic-Indic ones; the account service and the settings
// know only ASCII digits. Every field that takes digits reads its text
// through here, so what is sent and stored is ASCII whatever was typed.

const persianZero = 0x06f0;
const arabicIndicZero = 0x0660;
const otherDigits = /[\u06f0-\u06f9\u0660-\u0669]/g;

/** `text` with Persian and Arabic-Indic digits written as ASCII digits; every other character as it is. */
export function asciiDigits(text: string): string {
  return text.replace(otherDigits, (digit) => {
    const code = digit.charCodeAt(0);
    return String(code - (code >= persianZero ? persianZero : arabicIndicZero));
  });
}
