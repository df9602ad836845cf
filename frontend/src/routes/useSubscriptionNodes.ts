import { useMemo } from 'react';
import { useSubscriptionQuery } from '../api';
import type { Identifier } from '../settings';
import { useSettings } from '../settings';
import type { Connection } from './records';
import { buildSubscriptionNodes, type BuiltNodes } from './subscription-nodes';

type SubscriptionQuery = ReturnType<typeof useSubscriptionQuery>;

export interface SubscriptionNodes extends BuiltNodes {
  isLoading: boolean;
  error: SubscriptionQuery['error'];
  refetch: SubscriptionQuery['refetch'];
}

/** The usable nodes of a subscription connection; none for any other connection. */
export function useSubscriptionNodes(serviceId: Identifier | null, connection: Connection | null): SubscriptionNodes {
  const { settings } = useSettings();
  const subscriptionId = connection?.protocol === 'subscription' ? connection.id : null;
  const query = useSubscriptionQuery(subscriptionId === null ? null : serviceId, subscriptionId);
  const answer = subscriptionId === null ? undefined : query.data;
  const { split, xrayMode } = settings;
  // Rebuilt whenever the answer or the settings change, so each node's Xray
  // configuration follows the current split and capture mode.
  const built = useMemo(() => buildSubscriptionNodes(answer, split, xrayMode), [answer, split, xrayMode]);
  return { ...built, isLoading: query.isLoading, error: query.error, refetch: query.refetch };
}
