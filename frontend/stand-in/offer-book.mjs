// What one customer did with the offers: which were claimed (a campaign by
// its id, an offer on a service by campaign and service), the credit they
// brought, the free tests left of each kind and whether the first-test gift
// was given. Carried across a restart through `toJSON`.
import { testTypes } from './offer-catalog.mjs';

const list = (value) => (Array.isArray(value) ? value : []);

export const claimKey = (campaignId, serviceId) => (serviceId === undefined ? String(campaignId) : `${campaignId}:${serviceId}`);

export class OfferBook {
  constructor(saved = {}) {
    this.claimed = new Set(list(saved?.claimed).map(String));
    this.credit = Number.isFinite(saved?.credit) ? saved.credit : 0;
    this.testsLeft = new Map(testTypes.map((type) => [type.create_type, type.start]));
    for (const [type, left] of Object.entries(saved?.testsLeft ?? {})) {
      if (this.testsLeft.has(type) && Number.isInteger(left) && left >= 0) this.testsLeft.set(type, left);
    }
    this.giftGiven = saved?.giftGiven === true;
  }

  toJSON() {
    return { claimed: [...this.claimed], credit: this.credit, testsLeft: Object.fromEntries(this.testsLeft), giftGiven: this.giftGiven };
  }
}
