const bearer = /bearer\s+\S+/gi;
// 40 or more Base64 characters: tokens, keys and signatures, with their padding.
const longBase64 = /[A-Za-z0-9+/]{40,}={0,2}/g;
const maxLength = 500;

/** A text with bearer tokens and long Base64 runs taken out, cut to 500 characters. */
export function redactText(text: string): string {
  return text.replace(bearer, 'Bearer <redacted>').replace(longBase64, '<redacted>').slice(0, maxLength);
}
