// Types of the stand-in for the page's TypeScript tests.

export interface StandInRequest {
  at: string;
  base: number;
  method: string;
  path: string;
  query: string;
  requestId: string;
  headers: { accept: string | null; platform: string | null; version: string | null; deviceId: string | null; contentType: string | null };
  bearer: 'present' | 'absent';
  auth: { user: string; family: string; generation: number } | null;
  status: number | null;
  code?: string | null;
}

export interface StandInFault {
  kind: 'hang' | 'drop' | 'status';
  base?: number;
  method?: string;
  path?: string;
  status?: number;
  code?: string;
  text?: string;
  times?: number;
}

export interface StandIn {
  baseUrls: string[];
  caFile: string;
  accounts: { expireAccessTokens(): void };
  requests: StandInRequest[];
  fault(rule: StandInFault): void;
  clearFaults(): void;
  closeBase(index: number): Promise<void>;
  openBase(index: number): Promise<number>;
  stop(): Promise<void>;
}

export function startStandIn(options?: {
  ports?: number[];
  host?: string;
  accessTtlS?: number;
  closed?: number[];
  logFile?: string;
}): Promise<StandIn>;

export const demoAccount: { mobile: string; password: string; name: string };
export const demoCode: string;
