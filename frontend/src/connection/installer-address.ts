const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The SDK installer's address that the account service names for this
 * platform and processor architecture, in its normalised form. Only an
 * absolute http or https address is taken; anything else means none.
 */
export function installerAddress(init: unknown, platform: string, arch: string | undefined): string | null {
  if (!isObject(init) || !arch) return null;
  const apps = isObject(init.apps) ? init.apps[platform] : undefined;
  const byArch = isObject(init.installer) ? init.installer : isObject(apps) ? apps.installer : undefined;
  const entry = isObject(byArch) ? byArch[arch] : undefined;
  if (typeof entry !== 'string') return null;
  try {
    const url = new URL(entry);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}
