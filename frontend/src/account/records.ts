import type { Service } from '../routes';
import type { Identifier } from '../settings';
import { isRecord } from '../util/is-record';

// The account service's records of offers and free tests, read defensively:
// the service is outside the program, so a field of the wrong kind counts as
// absent instead of breaking the dialog.

/** The reward record of one service entry of "/migration". */
export interface MigrationRecord {
  campaign_id?: Identifier;
  campaign_title?: string;
  campaign_description?: string;
  reward_type?: string;
  campaign_expire?: string;
  claim_button_text?: string;
  claimable?: boolean;
  expired?: boolean;
  unclaimable_reason?: string;
  granted_days?: number;
  granted_gb?: number;
  service_days?: number;
  days?: number;
}

export interface ServiceOfferEntry {
  service: Service;
  migration: MigrationRecord;
}

export interface CampaignEntry {
  campaign_id?: Identifier;
  title?: string;
  description?: string;
  reward_type?: string;
  expire_date?: string;
  claim_button_text?: string;
  offer?: { granted_gb?: number; days?: number; claim_button_text?: string };
}

export interface OffersAnswer {
  eligible_services: ServiceOfferEntry[];
  eligible_campaigns: CampaignEntry[];
}

/** The entries of a "/migration" answer that can be read; a missing list counts as empty. */
export function readOffers(answer: unknown): OffersAnswer {
  const fields = isRecord(answer) ? answer : {};
  const list = (value: unknown) => (Array.isArray(value) ? value : []);
  return {
    eligible_services: list(fields.eligible_services).filter(
      (entry): entry is ServiceOfferEntry => isRecord(entry) && isRecord(entry.service) && isRecord(entry.migration),
    ),
    eligible_campaigns: list(fields.eligible_campaigns).filter((entry): entry is CampaignEntry => isRecord(entry)),
  };
}

/** Present and not 0: the only numbers a grant is made of. */
export const counts = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value !== 0;

/** A text field, or null when it is absent, empty or not text. */
export const textOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export interface TestOption {
  create_type: string;
  label?: string;
  badge?: string;
  enabled?: boolean;
  remaining?: number;
}

/** The free-test configuration as the `testConfig` query gives it. */
export interface TestConfig {
  enabled: boolean;
  types: unknown[];
}

/** The options of a test configuration that name a type to ask for. */
export function testOptions(config: TestConfig | null | undefined): TestOption[] {
  const types = Array.isArray(config?.types) ? config.types : [];
  return types.filter((option): option is TestOption => isRecord(option) && typeof option.create_type === 'string');
}

export interface Profile {
  mobile?: string;
  name?: string;
  status?: string;
  created_at?: string;
  password_set?: boolean;
}

/** What a claim answers with: the days or traffic added and the service they went to. */
export interface ClaimAnswer {
  claim?: { granted_days?: number; granted_traffic_mb?: number };
  service?: { id?: Identifier; title?: string; type_label?: string; expires_at?: string };
}
