import { NodeUriError, nodeFromEntry, type SubscriptionEntry, type SubscriptionNode } from '../links';
import type { SplitSettings, XrayMode } from '../settings';

export interface BuiltNodes {
  nodes: SubscriptionNode[];
  /** Entries whose link the program cannot use. */
  unsupported: number;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

/** The nodes of a subscription answer for the current split and capture settings. */
export function buildSubscriptionNodes(answer: unknown, split: SplitSettings, mode: XrayMode): BuiltNodes {
  // A missing list counts as empty.
  const entries: unknown[] = isObject(answer) && Array.isArray(answer.nodes) ? answer.nodes : [];
  const built: BuiltNodes = { nodes: [], unsupported: 0 };
  for (const entry of entries) {
    if (!isObject(entry)) {
      built.unsupported++;
      continue;
    }
    try {
      built.nodes.push(nodeFromEntry(entry as unknown as SubscriptionEntry, split, mode));
    } catch (error) {
      if (!(error instanceof NodeUriError)) throw error;
      built.unsupported++;
    }
  }
  return built;
}
