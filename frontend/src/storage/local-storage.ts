// The web view's local storage may refuse access; every caller treats a
// refusal as "nothing stored" or as a lost write.

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // the value then lasts only for this run
  }
}

export function removeStored(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // nothing more can be done about a store that refuses
  }
}
