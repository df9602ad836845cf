import { isRecord } from '../util/is-record';

/**
 * The SDK installer's address that the account service names for this
 * platform and processor architecture, in its normalised form. Only an
 * absolute http or https address is taken; anything else means none.
 */
export function installerAddress(init: unknown, platform: string, arch: string | undefined): string | null {
  if (!isRecord(init) || !arch) return null;
  const apps = isRecord(init.apps) ? init.apps[platform] : undefined;
  const byArch = isRecord(init.installer) ? init.installer : isRecord(apps) ? apps.installer : undefined;
  const entry = isRecord(byArch) ? byArch[arch] : undefined;
  if (typeof entry !== 'string') return null;
  try {
    const url = new URL(entry);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}
