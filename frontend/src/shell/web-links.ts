import { getShell } from './index';

// Addresses named by the account service open only over http and https, and
// its images load only over https: the service's texts never reach a scheme
// that runs or reads anything on this machine.

function parse(address: string, base?: string): URL | null {
  try {
    return new URL(address, base);
  } catch {
    return null;
  }
}

const isWeb = (url: URL) => url.protocol === 'https:' || url.protocol === 'http:';

/** The absolute http(s) form of `address`, relative ones resolved against `base`; null otherwise. */
export function resolveWebLink(address: unknown, base?: string): string | null {
  if (typeof address !== 'string' || address.trim() === '') return null;
  const baseUrl = base !== undefined ? parse(base) : null;
  const url = parse(address.trim(), baseUrl && isWeb(baseUrl) ? baseUrl.href : undefined);
  return url && isWeb(url) ? url.href : null;
}

/** `address` when it is an absolute https address; null otherwise. */
export function secureImageSource(address: unknown): string | null {
  if (typeof address !== 'string') return null;
  const url = parse(address.trim());
  return url && url.protocol === 'https:' ? url.href : null;
}

/** Opens an address in the system's browser; a failure is ignored. */
export function openExternal(url: string): void {
  getShell()
    .facility('opener', 'open_url', { url })
    .catch(() => {});
}
