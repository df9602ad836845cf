// The brand's hosts have one source, frontend/brand.json: the account service
// and the update manifests live on the same three hosts, in the same order
// (the first mirror, the second mirror, the maker's own server). The program's
// configuration takes its update addresses from there, and the build stops
// when the brand's own addresses disagree with each other.

export const servicePath = '/api/v2/app';
export const manifestPath = '/files/app/latest.json';

// The https origin of `address` when it is that origin followed by exactly `path`.
function originBefore(address, path) {
  let url;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  const plain = url.protocol === 'https:' && !url.username && !url.password && !url.search && !url.hash;
  return plain && url.pathname === path && address === `${url.origin}${path}` ? url.origin : null;
}

/** What is wrong with the brand's service and update addresses; empty when they agree. */
export function brandHostProblems(brand) {
  const problems = [];
  const bases = brand?.api?.baseUrls;
  const endpoints = brand?.updater?.endpoints;
  if (!Array.isArray(bases)) return ['api.baseUrls must be a list'];
  if (!Array.isArray(endpoints)) return ['updater.endpoints must be a list'];

  const hosts = bases.map((base, i) => {
    const origin = originBefore(base, servicePath);
    if (!origin) problems.push(`api.baseUrls[${i}] must be an https origin followed by ${servicePath}: ${base}`);
    return origin;
  });
  if (bases.length > 0 && brand.api.baseUrl !== bases[0]) {
    problems.push(`api.baseUrl must be the first of api.baseUrls: ${brand.api.baseUrl}`);
  }
  if (endpoints.length === 0) return problems;  // self-update not configured for this brand
  if (endpoints.length !== bases.length) {
    problems.push(`updater.endpoints must name the ${bases.length} hosts of api.baseUrls, in their order`);
    return problems;
  }
  endpoints.forEach((endpoint, i) => {
    const origin = originBefore(endpoint, manifestPath);
    if (!origin) problems.push(`updater.endpoints[${i}] must be an https origin followed by ${manifestPath}: ${endpoint}`);
    else if (hosts[i] && origin !== hosts[i]) {
      problems.push(`updater.endpoints[${i}] must be on ${hosts[i]}, the host of api.baseUrls[${i}]: ${endpoint}`);
    }
  });
  return problems;
}

/** The update-manifest addresses of the brand; throws when the brand's addresses disagree. */
export function updaterEndpoints(brand) {
  const problems = brandHostProblems(brand);
  if (problems.length > 0) throw new Error(`frontend/brand.json:\n  ${problems.join('\n  ')}`);
  return [...brand.updater.endpoints];
}
