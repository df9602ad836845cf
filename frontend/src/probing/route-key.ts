import type { Identifier } from '../settings';

/** The key one route's results travel under: connection id, ":" and tunnel id (12 and 7 give "12:7"). */
export function routeProbeKey(connectionId: Identifier, tunnelId: Identifier): string {
  return `${connectionId}:${tunnelId}`;
}
