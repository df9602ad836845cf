import { BrandConfig } from '../brand/brand';
import { resolveWebLink } from '../shell/web-links';
import { isRecord } from '../util/is-record';
import type { Service } from './records';

/** Where to buy: the service's address, else the brand's; only http and https. */
export function buyLink(init: unknown): string | null {
  const links = isRecord(init) && isRecord(init.links) ? init.links : {};
  return resolveWebLink(links.buy_url) ?? resolveWebLink(BrandConfig.links.purchase);
}

export const renewLink = (service: Service | null): string | null => resolveWebLink(service?.renewal?.url);
