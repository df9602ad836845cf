import type { SplitSettings } from '../settings';
import type { JsonObject } from './json';
import { proxyTag } from './xray-values';

const hasExtension = /\.[A-Za-z0-9]{1,5}$/;

const cleanList = (entries: readonly string[]) => entries.map((entry) => entry.trim()).filter((entry) => entry !== '');

// A path without an executable's extension names a folder: the trailing "/"
// makes the core match every program under it.
function processEntry(app: string): string {
  const path = app.replace(/\\/g, '/');
  return path.includes('/') && !path.endsWith('/') && !hasExtension.test(path) ? `${path}/` : path;
}

/** The routing rules that carry out the split-tunnel settings; `directTag` names the direct outbound. */
export function splitRoutingRules(split: SplitSettings, directTag: string): JsonObject[] {
  const rules: JsonObject[] = [];
  const excluded = cleanList(split.excludedIps);
  if (excluded.length > 0) rules.push({ type: 'field', ip: excluded, outboundTag: directTag });

  const apps = cleanList(split.apps).map(processEntry);
  if (apps.length === 0 || split.mode === 'all') return rules;
  if (split.mode === 'allow') {
    rules.push(
      { type: 'field', process: apps, outboundTag: proxyTag },
      { type: 'field', network: 'tcp,udp', outboundTag: directTag },
    );
  } else {
    rules.push({ type: 'field', process: apps, outboundTag: directTag });
  }
  return rules;
}
