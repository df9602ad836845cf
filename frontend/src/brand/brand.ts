import brandFile from '../../brand.json';

/** The brand's build-time values (brand.json). */
export interface BrandConfig {
  readonly id: string;
  readonly productName: string;
  readonly shortName: string;
  readonly windowTitle: string;
  readonly api: {
    readonly baseUrl: string;
    readonly baseUrls: readonly string[];
    readonly platform: string;
  };
  readonly locale: {
    readonly default: string;
    readonly available: readonly string[];
  };
  readonly junk: {
    readonly enabledByDefault: boolean;
    readonly jc: number | null;
    readonly jmin: number | null;
    readonly jmax: number | null;
    readonly jd: number | null;
  };
  readonly links: {
    readonly website: string;
    readonly support: string;
    readonly purchase: string;
  };
  readonly updater: { readonly endpoints: readonly string[] };
  readonly logo: string;
  readonly telemetry: {
    readonly errorReportsDsn: string;
    readonly analyticsEndpoint: string;
    readonly analyticsWebsiteId: string;
  };
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

// Frozen so that no page module can change a brand value at run time.
export const BrandConfig: BrandConfig = deepFreeze(brandFile satisfies BrandConfig);
