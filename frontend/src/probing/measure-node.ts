import { commandClient, type ProbeResult } from '../generated/commands';
import { buildXrayMeasureConfig, type SubscriptionNode } from '../links';
import { probeFailureReason } from './failure-reason';
import type { NodeResult } from './types';

const xrayBudgetMs = 8000;

/**
 * Only a COMPLETE probe passed traffic; a handshake time alone (a route whose
 * echo test failed, say) must never show as a working node.
 */
export function wireGuardNodeResult(result: ProbeResult | undefined): NodeResult {
  if (result?.status !== 'COMPLETE') {
    return { state: 'failed', reason: result?.status === 'HANDSHAKE_TIMEOUT' ? 'timeout' : 'failed' };
  }
  const ms = result.rttMs ?? result.handshakeMs;
  return ms == null ? { state: 'failed', reason: 'failed' } : { state: 'ok', ms };
}

async function measure(node: SubscriptionNode, scanNumber: number): Promise<NodeResult> {
  if (node.engine === 'wireguard') {
    const key = String(node.id);
    const reply = await commandClient.probeRoutes({
      targets: [{ key, configText: node.configText }],
      junk: { enabled: false },
      scanId: `node-${key}-${scanNumber}`,
    });
    return wireGuardNodeResult(reply[0]);
  }
  const configJson = JSON.stringify(buildXrayMeasureConfig(node.config));
  const ms = await commandClient.xrayMeasure({ configJson, timeoutMs: xrayBudgetMs });
  return { state: 'ok', ms };
}

/** Measures one node of scan `scanNumber`; never rejects. */
export async function measureNode(node: SubscriptionNode, scanNumber: number): Promise<NodeResult> {
  try {
    return await measure(node, scanNumber);
  } catch (failure) {
    return { state: 'failed', reason: probeFailureReason(failure) };
  }
}
