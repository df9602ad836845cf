import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { SubscriptionNode } from '../links';
import { measureNode } from './measure-node';
import type { NodeProbe, NodeResult } from './types';

// Xray measurements each start a core of their own; three keeps the machine usable.
const workerCount = 3;

/** Measures a subscription's nodes, three at a time; each caller has its own results. */
export function useNodeProbe(): NodeProbe {
  const [results, setResults] = useState<Record<string, NodeResult>>({});
  const [scanning, setScanning] = useState(false);
  const scanNumber = useRef(0);

  // When the owner goes (a picker closed mid-scan), its workers stop taking
  // nodes, as they do for a newer scan; measurements under way still end.
  useEffect(
    () => () => {
      scanNumber.current += 1;
    },
    [],
  );

  const scan = useCallback(async (nodes: readonly SubscriptionNode[]) => {
    const number = ++scanNumber.current;
    const isCurrent = () => scanNumber.current === number;
    setResults({});
    setScanning(true);
    const setResult = (node: SubscriptionNode, result: NodeResult) => {
      if (isCurrent()) setResults((current) => ({ ...current, [String(node.id)]: result }));
    };
    const queue = [...nodes];
    const work = async () => {
      while (isCurrent()) {
        const node = queue.shift();
        if (node === undefined) return;
        setResult(node, { state: 'testing' });
        setResult(node, await measureNode(node, number));
      }
    };
    await Promise.all(Array.from({ length: Math.min(workerCount, queue.length) }, work));
    if (isCurrent()) setScanning(false);
  }, []);

  // Each node of a scan starts a core of its own: once nobody looks, no more are started.
  const stop = useCallback(() => {
    scanNumber.current += 1;
    setScanning(false);
  }, []);

  return useMemo(() => ({ results, scanning, scan, stop }), [results, scanning, scan, stop]);
}
