import type { NodeResult } from '../probing';
import type { Tone } from './tones';

/** A node's latency colour: green below 300 ms, amber below 1000 ms, red from there on. */
export function latencyTone(ms: number): Tone {
  if (ms < 300) return 'green';
  if (ms < 1000) return 'amber';
  return 'red';
}

/** The result of a node by its id; ids that are numbers are kept under their decimal text. */
export const nodeResultOf = (results: Record<string, NodeResult>, id: string | number): NodeResult | undefined =>
  Object.prototype.hasOwnProperty.call(results, String(id)) ? results[String(id)] : undefined;
