import type { Dictionary } from './en';

export type PlaceholderValues = Readonly<Record<string, string | number>>;

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);

/**
 * The text of `key`, or the key itself when the dictionary lacks it. Placeholders
 * are filled in one pass, so a value that itself contains "{name}" is left as is.
 */
export function translate(dictionary: Dictionary, key: string, values?: PlaceholderValues): string {
  // Own properties only: "toString" or "__proto__" are not texts.
  const text = hasOwn(dictionary, key) ? dictionary[key as keyof Dictionary] : key;
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (placeholder, name: string) =>
    hasOwn(values, name) ? String(values[name]) : placeholder,
  );
}
