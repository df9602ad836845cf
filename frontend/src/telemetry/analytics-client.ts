export type EventProperties = Readonly<Record<string, string | number | boolean>>;

/** The embedded analytics client, present on the window once the document has started it. */
export interface AnalyticsClient {
  track(name: string, properties: EventProperties): void;
}

declare global {
  interface Window {
    halvicorAnalytics?: AnalyticsClient;
  }
}
