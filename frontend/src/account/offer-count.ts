import { useMemo } from 'react';
import { useMigrationQuery } from '../api';
import { readOffers } from './records';

/** Campaigns waiting for the user: those of the claimable service entries and every campaign entry, each id once. */
export function countOffers(answer: unknown): number {
  const { eligible_services, eligible_campaigns } = readOffers(answer);
  const ids = new Set<unknown>();
  for (const { migration } of eligible_services) if (migration.claimable !== false) ids.add(migration.campaign_id);
  for (const campaign of eligible_campaigns) ids.add(campaign.campaign_id);
  return ids.size;
}

/** The offers query (fresh for 60 s) and how many offers it holds; nothing runs while `enabled` is false. */
export function useOfferCount(enabled: boolean) {
  const query = useMigrationQuery(enabled);
  const count = useMemo(() => countOffers(query.data), [query.data]);
  return { query, count };
}
