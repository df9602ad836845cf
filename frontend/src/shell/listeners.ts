type Handler = (payload: unknown) => void;

/** Event subscriptions by name, shared by both adapters. */
export function createListeners() {
  const byName = new Map<string, Set<Handler>>();

  return {
    add(name: string, handler: Handler): () => void {
      // A wrapper per subscription, so subscribing the same function twice
      // needs two unsubscribes.
      const entry: Handler = (payload) => handler(payload);
      let set = byName.get(name);
      if (!set) byName.set(name, (set = new Set()));
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },

    emit(name: string, payload: unknown): void {
      for (const entry of [...(byName.get(name) ?? [])]) {
        try {
          entry(payload);
        } catch (error) {
          // One failing listener must not starve the others (or, natively,
          // break the channel's signal delivery); still surface the fault.
          queueMicrotask(() => {
            throw error;
          });
        }
      }
    },

    clear(): void {
      byName.clear();
    },
  };
}
