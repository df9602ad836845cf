/** A JSON value as the Xray core reads it; configurations are plain data. */
export type JsonValue = string | number | boolean | null | JsonValue[] | JsonObject;
export type JsonObject = { [key: string]: JsonValue };

export const isJsonObject = (value: unknown): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The object under `key`, or an empty one when it holds anything else. */
export const objectAt = (owner: JsonObject, key: string): JsonObject => {
  const value = owner[key];
  return isJsonObject(value) ? value : {};
};

/** The list under `key`, or an empty one when it holds anything else. */
export const listAt = (owner: JsonObject, key: string): JsonValue[] => {
  const value = owner[key];
  return Array.isArray(value) ? value : [];
};

/** A record of only the entries that have a value, in the order given. */
export function present(entries: readonly (readonly [string, JsonValue | undefined])[]): JsonObject {
  const record: JsonObject = {};
  for (const [key, value] of entries) if (value !== undefined) record[key] = value;
  return record;
}
